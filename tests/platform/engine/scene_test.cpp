// Scenes and templates from content files: single-mode loads, objects kept across loads,
// background loads held until released, template copies, and finding objects by path.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hook_recorder.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scene.h"

namespace engine {
namespace {

using engine_test::Recorder;
using engine_test::Seq;
using engine_test::TakeHooks;

// Asks for another scene as soon as it is made.
class SceneHopper : public Component {
 public:
  // Filled from the "next" key of the scene file through the field registered in SetUp.
  std::string next;

 protected:
  // Runs while the scene that holds this component is still being brought to life, so the request
  // arrives in the middle of another load.
  void OnCreate() override { Rt().LoadScene(next); }
};

class SceneTest : public engine_test::EngineTest {
 protected:
  void SetUp() override {
    // Scene files name component types as strings, so the type has to be registered before a scene
    // using it is loaded.
    Registry::Get().Add<SceneHopper>("SceneHopper").Field("next", &SceneHopper::next);
    EngineTest::SetUp();
    // The tag becomes the prefix of every hook the Recorder logs, as in "world.create", so tags
    // must differ for the tests to tell components apart.
    WriteContent("scenes", "A", R"({"scene": "A", "roots": [
        {"name": "World", "components": [{"type": "Recorder", "tag": "world"}],
         "children": [{"name": "Ground", "components": [{"type": "Recorder", "tag": "ground"}]}]},
        {"name": "Hud", "components": [{"type": "Recorder", "tag": "hud"}]}]})");
    WriteContent("scenes", "B", R"({"scene": "B", "roots": [
        {"name": "Menu", "components": [{"type": "Recorder", "tag": "menu"}]}]})");
    // The root is inactive, which lets the tests see a copy without hooks. "#Panel/Close" is a
    // reference by path from the template's root, and each copy resolves it to its own Close.
    WriteTemplate("Popups/Shop", R"({"name": "Shop", "active": false,
        "components": [{"type": "Recorder", "tag": "shop", "target": "#Panel/Close"}],
        "children": [{"name": "Panel", "children": [
            {"name": "Close", "components": [{"type": "Recorder", "tag": "close"}]}]}]})");
    WriteTemplate("Badge", R"({"name": "Badge",
        "components": [{"type": "Recorder", "tag": "badge"}]})");
  }

  static std::vector<std::string> Names(const std::vector<Object*>& list) {
    std::vector<std::string> out;
    for (const Object* o : list)
      out.push_back(o->Name());
    return out;
  }
  static std::vector<std::string> Paths(const std::vector<Object*>& list) {
    std::vector<std::string> out;
    for (const Object* o : list)
      out.push_back(o->Path());
    return out;
  }
};

TEST_F(SceneTest, SingleModeLoadDestroysEveryRootNotKeptAcrossScenes) {
  ASSERT_TRUE(rt().LoadScene("A"));
  Object* manager = rt().CreateObject("Manager");
  manager->Add<Recorder>("manager");
  // Marking a child keeps its whole root.
  Object* audio = rt().CreateObject("Audio", manager);
  rt().KeepAcrossScenes(audio);
  rt().CreateObject("Spawned")->Add<Recorder>("spawned");
  // Manager comes last although it was created before Spawned: roots of the kept scene are listed
  // after those of the active one.
  EXPECT_EQ(Names(rt().RootObjects()), (Seq{"World", "Hud", "Spawned", "Manager"}));
  EXPECT_EQ(manager->OwnerScene(), &rt().KeptScene());
  EXPECT_EQ(audio->OwnerScene(), &rt().KeptScene());
  EXPECT_EQ(Find("World/Ground")->OwnerScene(), &rt().ActiveScene());
  // The reference turns false when its object is destroyed, so it can be tested after the load,
  // when a raw pointer would dangle.
  Ref<Object> world = Find("World");
  TakeHooks();

  ASSERT_TRUE(rt().LoadScene("B"));
  Seq hooks = TakeHooks();
  // The old scene is torn down completely before the new one comes to life.
  ASSERT_EQ(hooks.size(), 10u);
  // The ten entries are a disable and a destroy for each of the four old Recorders, then two for
  // the menu. Manager's Recorder adds none, since a kept object is neither disabled nor created
  // again.
  EXPECT_EQ(Seq(hooks.end() - 2, hooks.end()), (Seq{"menu.create", "menu.enable"}));
  Seq teardown(hooks.begin(), hooks.end() - 2);
  // Sorting leaves the order within the teardown open; the test fixes only that all of it precedes
  // the new scene's hooks.
  std::sort(teardown.begin(), teardown.end());
  EXPECT_EQ(teardown,
            (Seq{"ground.destroy", "ground.disable", "hud.destroy", "hud.disable",
                 "spawned.destroy", "spawned.disable", "world.destroy", "world.disable"}));
  EXPECT_FALSE(world);
  EXPECT_EQ(rt().ActiveScene().name, "B");
  EXPECT_EQ(Names(rt().RootObjects()), (Seq{"Menu", "Manager"}));
  // Comparing pointers proves that the child is the same object and not a rebuilt one.
  EXPECT_EQ(Find("Manager/Audio"), audio);
}

TEST_F(SceneTest, LoadInsideAFrameSwitchesAtTheFrameEnd) {
  ASSERT_TRUE(rt().LoadScene("A"));
  Recorder* hud = Find("Hud")->Get<Recorder>();
  bool oldSceneStillThere = false;
  hud->on = [&](std::string_view hook) {
    // Other hooks must not ask for the load again, because this Recorder is itself disabled and
    // destroyed during the switch.
    if (hook != "frame") return;
    EXPECT_TRUE(rt().LoadScene("B"));
    // Evaluated right after LoadScene has returned true: success here means the request was
    // accepted, while World is still present and Menu is not. The flag starts out false, so it
    // also proves that the hook ran.
    oldSceneStillThere = Find("World") != nullptr && Find("Menu") == nullptr;
  };
  Frames(1);
  EXPECT_TRUE(oldSceneStillThere);
  EXPECT_EQ(Names(rt().RootObjects()), (Seq{"Menu"}));
}

TEST_F(SceneTest, LoadAskedForByAHookOfASceneLoadWaitsForTheFrameEnd) {
  // Hopper stands before After, so the request for B comes when After has not yet had its hooks.
  // After must still get them, or the scene would be left half started.
  WriteContent("scenes", "Hop", R"({"scene": "Hop", "roots": [
      {"name": "Hopper", "components": [{"type": "SceneHopper", "next": "B"}]},
      {"name": "After", "components": [{"type": "Recorder", "tag": "after"}]}]})");
  ASSERT_TRUE(rt().LoadScene("Hop"));
  EXPECT_EQ(rt().ActiveScene().name, "Hop");
  EXPECT_EQ(TakeHooks(), (Seq{"after.create", "after.enable"}));
  Frames(1);
  EXPECT_EQ(rt().ActiveScene().name, "B");
  EXPECT_EQ(Names(rt().RootObjects()), (Seq{"Menu"}));
}

TEST_F(SceneTest, LoadingAMissingSceneFailsAndKeepsTheCurrentOne) {
  ASSERT_TRUE(rt().LoadScene("A"));
  TakeHooks();
  // The failure is found before anything is torn down, so the current roots stay and no hook runs.
  EXPECT_FALSE(rt().LoadScene("Nowhere"));
  EXPECT_NE(rt().LastSceneError().find("scenes/Nowhere.json"), std::string::npos)
      << rt().LastSceneError();
  // A background load of a missing scene gives no handle, so callers have to test the pointer
  // before using it.
  EXPECT_EQ(rt().LoadSceneInBackground("Nowhere"), nullptr);
  EXPECT_EQ(Names(rt().RootObjects()), (Seq{"World", "Hud"}));
  EXPECT_EQ(TakeHooks(), Seq{});
}

TEST_F(SceneTest, BackgroundLoadWaitsUntilReleased) {
  ASSERT_TRUE(rt().LoadScene("A"));
  SceneLoad* load = rt().LoadSceneInBackground("B");
  ASSERT_NE(load, nullptr);
  // Five frames are ample for the default load; the scene is then loaded but not done, and the old
  // roots stay until the release.
  Frames(5);
  EXPECT_TRUE(load->IsLoaded());
  EXPECT_FALSE(load->IsDone());
  EXPECT_EQ(Names(rt().RootObjects()), (Seq{"World", "Hud"}));

  load->ReleaseActivation();
  // Emptied after the release and before the next frame, so the count below would be 0 if the
  // release itself had activated the scene.
  TakeHooks();
  Frames(1);
  EXPECT_TRUE(load->IsDone());
  EXPECT_EQ(Names(rt().RootObjects()), (Seq{"Menu"}));
  Frames(2);
  // Activated once: the scene is not rebuilt in later frames.
  Seq hooks = TakeHooks();
  EXPECT_EQ(std::count(hooks.begin(), hooks.end(), "menu.create"), 1);
  EXPECT_EQ(Names(rt().RootObjects()), (Seq{"Menu"}));
}

TEST_F(SceneTest, ReleasingBeforeTheLoadEndsActivatesOnceLoaded) {
  // The fixture's runtime is ended before its replacement is built, so the two never exist
  // together. The new one differs in its three-frame background load, which leaves time to release
  // early.
  rt_.reset();
  RuntimeOptions options;
  options.contentRoot = root_;
  options.backgroundLoadFrames = 3;
  rt_ = std::make_unique<Runtime>(options);
  ASSERT_TRUE(rt().LoadScene("A"));
  SceneLoad* load = rt().LoadSceneInBackground("B");
  ASSERT_NE(load, nullptr);
  load->ReleaseActivation();
  // After two of the three frames the early release has changed nothing. The third finishes the
  // load and activates the scene in that same frame, with no extra one between.
  Frames(2);
  EXPECT_FALSE(load->IsLoaded());
  EXPECT_EQ(Names(rt().RootObjects()), (Seq{"World", "Hud"}));
  Frames(1);
  EXPECT_TRUE(load->IsDone());
  EXPECT_EQ(Names(rt().RootObjects()), (Seq{"Menu"}));
}

TEST_F(SceneTest, SpawnNamesTheCopyAfterTheTemplateWithTheTemplatesActiveState) {
  Object* canvas = rt().CreateObject("Canvas");
  Object* shop = rt().Spawn("Popups/Shop", canvas);
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->Name(), "Shop(Clone)");
  EXPECT_EQ(shop->Parent(), canvas);
  EXPECT_FALSE(shop->IsActive());
  // An inactive copy does not even get its create hook; that waits for the first activation, which
  // runs create and enable for each component, parent before child.
  EXPECT_EQ(TakeHooks(), Seq{});
  shop->SetActive(true);
  EXPECT_EQ(TakeHooks(), (Seq{"shop.create", "shop.enable", "close.create", "close.enable"}));

  // An active template runs its hooks at once as a root, and waits under an inactive parent.
  Object* badge = rt().Spawn("Badge", nullptr);
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->Parent(), nullptr);
  EXPECT_EQ(badge->OwnerScene(), &rt().ActiveScene());
  EXPECT_EQ(TakeHooks(), (Seq{"badge.create", "badge.enable"}));
  canvas->SetActive(false);
  Object* waiting = rt().Spawn("Badge", canvas);
  ASSERT_NE(waiting, nullptr);
  // IsActive reports the object's own flag, which stays true under the inactive canvas. Its hooks
  // depend on the parents as well, so the log holds no badge entry yet.
  EXPECT_TRUE(waiting->IsActive());
  EXPECT_EQ(TakeHooks(), (Seq{"shop.disable", "close.disable"}));
  canvas->SetActive(true);
  // The shop was created earlier and is only enabled again, while the waiting badge gets its
  // create hook first.
  EXPECT_EQ(TakeHooks(), (Seq{"shop.enable", "close.enable", "badge.create", "badge.enable"}));
}

TEST_F(SceneTest, EachCopyIsIndependentAndItsReferencesPointIntoItself) {
  Object* first = rt().Spawn("Popups/Shop", nullptr);
  ASSERT_NE(first, nullptr);
  Recorder* firstRec = first->Get<Recorder>();
  // The first copy is changed before the second is made, so any data shared through the template
  // would show up in the second.
  firstRec->tag = "changed";
  first->FindChild("Panel")->SetName("Renamed");
  Object* second = rt().Spawn("Popups/Shop", nullptr);
  ASSERT_NE(second, nullptr);
  Recorder* secondRec = second->Get<Recorder>();
  EXPECT_EQ(secondRec->tag, "shop");
  ASSERT_NE(second->FindChild("Panel"), nullptr);
  // The reference still finds Close after Panel was renamed, so it holds the object itself and
  // does not look the path up again.
  EXPECT_EQ(firstRec->target.Get(), first->FindChild("Renamed")->FindChild("Close"));
  EXPECT_EQ(secondRec->target.Get(), second->FindChild("Panel")->FindChild("Close"));
}

TEST_F(SceneTest, SpawningAMissingTemplateLogsAndReturnsNothing) {
  EXPECT_EQ(rt().Spawn("Popups/Nope", nullptr), nullptr);
  EXPECT_TRUE(Log::Contains("Popups/Nope"));
  EXPECT_TRUE(rt().RootObjects().empty());
}

struct PathCase {
  const char* path;
  bool activeOnly;
  Seq expected;
};

// The tree has an active and an inactive popup, a look-alike name in the kept scene and a chain of
// three objects all named A.
TEST_F(SceneTest, FindByPathMatchesDescendantsAndCopiesInHierarchyOrder) {
  Object* canvas = rt().CreateObject("Canvas");
  Object* popups = rt().CreateObject("Popups", canvas);
  Object* daily = rt().CreateObject("Daily(Clone)", popups);
  // The inner call runs first and returns the Frame that becomes the button's parent.
  rt().CreateObject("BtnClose", rt().CreateObject("Frame", daily));
  rt().CreateObject("Title", daily);
  Object* shop = rt().CreateObject("Shop", popups);
  rt().CreateObject("BtnClose", shop);
  shop->SetActive(false);
  rt().CreateObject("BtnClose", canvas);
  Object* look = rt().CreateObject("Dailyish");
  rt().CreateObject("BtnClose", look);
  rt().KeepAcrossScenes(look);
  Object* a = rt().CreateObject("A");
  rt().CreateObject("A", rt().CreateObject("A", a));

  const std::string dailyClose = "Canvas/Popups/Daily(Clone)/Frame/BtnClose";
  const std::string shopClose = "Canvas/Popups/Shop/BtnClose";
  // A path may skip levels, so "Daily/BtnClose" matches through Frame, but its parts must keep
  // their order. "Daily" also matches "Daily(Clone)", yet not "Dailyish", and "Dail" matches
  // nothing. The active-only search drops the button under Shop although only its parent is
  // switched off. "A/A" finds the second and third A once each, even though the third has two
  // ancestors that fit.
  const PathCase cases[] = {
      {"BtnClose", false, {dailyClose, shopClose, "Canvas/BtnClose", "Dailyish/BtnClose"}},
      {"BtnClose", true, {dailyClose, "Canvas/BtnClose", "Dailyish/BtnClose"}},
      {"Daily/BtnClose", false, {dailyClose}},
      {"Daily(Clone)/BtnClose", false, {dailyClose}},
      {"Popups/BtnClose", false, {dailyClose, shopClose}},
      {"Popups/BtnClose", true, {dailyClose}},
      {"Canvas/Popups/Daily/Frame/BtnClose", true, {dailyClose}},
      {"Canvas/Title", false, {"Canvas/Popups/Daily(Clone)/Title"}},
      {"Daily", false, {"Canvas/Popups/Daily(Clone)"}},
      {"Dail", false, {}},
      {"Frame/Daily", false, {}},
      {"Shop", true, {}},
      {"Shop", false, {"Canvas/Popups/Shop"}},
      {"A/A", false, {"A/A", "A/A/A"}},
      {"", false, {}},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.activeOnly ? " (active only)" : ""));
    EXPECT_EQ(Paths(rt().FindByPath(c.path, c.activeOnly)), c.expected);
  }
}

}  // namespace
}  // namespace engine
