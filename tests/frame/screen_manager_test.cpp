/*
 * Exercises the screen manager, which shows one named screen in a container and hides the others.
 * ShowScreen takes a copy from PanelList or builds one from its template, makes it current and
 * calls one of the two Init forms depending on the arguments. A screen marked isNotSave stays out
 * of PanelList and is built anew on each show. PanelList and the manager instance are static, so
 * they carry over between scene loads and the tests fetch the instance again after loading a scene
 * of their own.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>

#include "common/runtime_fixture.h"
#include "frame/base_screen.h"
#include "frame/frame_types.h"
#include "frame/screen_manager.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"

namespace {

// A screen that counts its hooks and which Init it received.
class CountingScreen : public BaseScreen {
 public:
  int enables = 0, disables = 0, inits = 0, initsWithArgs = 0;
  ScreenArgs lastArgs;
  void Init() override { ++inits; }
  void Init(const ScreenArgs& para) override {
    ++initsWithArgs;
    lastArgs = para;
  }

 protected:
  void OnEnabled() override { ++enables; }
  void OnDisabled() override { ++disables; }
};

class Screens : public testing_support::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    RegisterFrameTypes();
    engine::Registry::Get().Add<CountingScreen>("CountingScreen").Base<BaseScreen>();
    for (const char* name : {"Home", "Shop", "ShopDetail"}) {
      WriteTemplate(std::string("Screens/") + name,
                    std::string(R"({"name": ")") + name +
                        R"(", "components": [{"type": "CountingScreen"}]})");
    }
    // isNotSave is set in the template, so it is known as soon as the copy exists.
    WriteTemplate(
        "Screens/Dialog",
        R"({"name": "Dialog", "components": [{"type": "CountingScreen", "isNotSave": true}]})");
    // Has no screen component at all, for the case where there is no Init to call.
    WriteTemplate("Screens/Plain", R"({"name": "Plain"})");
    // The container is a separate object, so the manager's creation leaves its screens alone.
    LoadScene(R"([{"name": "Ui", "children": [
                    {"name": "Container", "children": [{"name": "Menu"}, {"name": "Splash"}]},
                    {"name": "Manager", "components": [
                      {"type": "ScreenManager", "Group": "#Ui/Container"}]}]}])");
    container = Find("Container");
    manager = ScreenManager::instance.Get();
  }
  // Null when the name has no living object or that object has no CountingScreen. It reads through
  // operator[], which on a standard map adds a missing key, so checks for absence ask contains()
  // instead and come before any call of this for the same name.
  CountingScreen* Shown(const std::string& name) {
    engine::Object* o = ScreenManager::PanelList[name].Get();
    return o ? o->Get<CountingScreen>() : nullptr;
  }
  engine::Object* container = nullptr;
  ScreenManager* manager = nullptr;
};

TEST_F(Screens, FirstShowMakesTheScreenFirstAndHidesTheOthers) {
  ASSERT_NE(manager, nullptr);
  manager->ShowScreen("Home");
  CountingScreen* home = Shown("Home");
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->Owner().Name(), "Home(Clone)");
  // The container held Menu and Splash; the new screen goes in front of them, giving Home 0, Menu
  // 1, Splash 2.
  EXPECT_EQ(home->Owner().SiblingIndex(), 0);
  EXPECT_TRUE(home->Owner().IsActive());
  EXPECT_EQ(manager->CurrentScreen.Get(), &home->Owner());
  EXPECT_FALSE(Find("Menu")->IsActive());
  EXPECT_FALSE(Find("Splash")->IsActive());
  EXPECT_EQ(Find("Splash")->SiblingIndex(), 2) << "the last hidden one goes to the back";
  // Menu and Splash, the two screens hidden by this call.
  EXPECT_EQ(manager->lstHidingScreen.size(), 2u);
  EXPECT_EQ(home->inits, 1);
  EXPECT_EQ(home->initsWithArgs, 0);
}

TEST_F(Screens, ShowingAgainReusesTheCopyAndRerunsItsHooks) {
  manager->ShowScreen("Home");
  CountingScreen* home = Shown("Home");
  // Taken as a baseline, so the test depends on what the second show adds and not on how often the
  // hooks ran while the screen was being created.
  const int enables = home->enables, disables = home->disables;
  manager->ShowScreen("Home");
  EXPECT_EQ(Shown("Home"), home);
  // Menu, Splash and a single Home: no second copy was made.
  EXPECT_EQ(container->ChildCount(), 3u);
  // The screen is current already, yet it is switched off and on again so that its hooks run once
  // more.
  EXPECT_EQ(home->disables, disables + 1);
  EXPECT_EQ(home->enables, enables + 1);
  EXPECT_EQ(home->inits, 2);
}

TEST_F(Screens, ArgumentsChooseTheInit) {
  // An empty argument list counts as no arguments and leads to the plain Init; one value is enough
  // to choose the other form.
  manager->ShowScreen("Home", {});
  manager->ShowScreen("Home", {std::any(42)});
  CountingScreen* home = Shown("Home");
  EXPECT_EQ(home->inits, 1);
  ASSERT_EQ(home->initsWithArgs, 1);
  ASSERT_EQ(home->lastArgs.size(), 1u);
  // any_cast needs the exact stored type and throws otherwise, so the argument has to arrive as
  // the int that was passed.
  EXPECT_EQ(std::any_cast<int>(home->lastArgs[0]), 42);
}

TEST_F(Screens, NotSavedScreenGetsANewCopyOnEveryShow) {
  manager->ShowScreen("Dialog");
  // Read from CurrentScreen, because PanelList knows nothing of an unsaved screen. The pointer
  // stays usable after the second show, which hides the first copy without destroying it.
  engine::Object* first = manager->CurrentScreen.Get();
  EXPECT_FALSE(ScreenManager::PanelList.contains("Dialog"));
  manager->ShowScreen("Dialog");
  engine::Object* second = manager->CurrentScreen.Get();
  EXPECT_NE(first, second);
  EXPECT_EQ(first->Parent(), container) << "older copies stay";
  EXPECT_FALSE(first->IsActive());
  EXPECT_TRUE(second->IsActive());
}

TEST_F(Screens, ScreensNamedLikeTheRequestKeepTheirState) {
  manager->ShowScreen("ShopDetail");
  manager->ShowScreen("Shop");
  // The name ShopDetail contains the requested Shop, so it is passed over when the others are
  // hidden. Asking for Home, which matches neither, hides both.
  EXPECT_TRUE(Shown("ShopDetail")->Owner().IsActive());
  EXPECT_TRUE(Shown("Shop")->Owner().IsActive());
  manager->ShowScreen("Home");
  EXPECT_FALSE(Shown("ShopDetail")->Owner().IsActive());
  EXPECT_FALSE(Shown("Shop")->Owner().IsActive());
}

TEST_F(Screens, RemoveAllScreenEmptiesTheManagersObject) {
  // The manager's own object as the container.
  LoadScene(R"([{"name": "Manager", "components": [{"type": "ScreenManager"}]}])");
  // The manager from SetUp left with its scene, so the member has to be pointed at the new one
  // before use.
  manager = ScreenManager::instance.Get();
  ASSERT_NE(manager, nullptr);
  manager->ShowScreen("Home");
  manager->ShowScreen("Shop");
  // A Ref, because it must report the destruction that takes place a frame later. The null branch
  // keeps a failed ShowScreen from crashing the test here.
  engine::Ref<engine::Object> oldHome(Shown("Home") ? &Shown("Home")->Owner() : nullptr);
  manager->RemoveAllScreen();
  // Removal completes at the end of the frame, so the old Home still exists here; reusing it would
  // leave the manager with a screen that is about to vanish.
  manager->ShowScreen("Home");  // in the same frame: the leaving copy is not reused
  EXPECT_NE(manager->CurrentScreen.Get(), oldHome.Get());
  Frames(1);
  EXPECT_FALSE(oldHome);
  // The old Home and Shop are gone, and the Home shown after the removal is the one child left.
  EXPECT_EQ(manager->Owner().ChildCount(), 1u);
  manager->RemoveAllScreen();
  Frames(1);
  EXPECT_EQ(manager->Owner().ChildCount(), 0u);
  EXPECT_FALSE(manager->CurrentScreen);
}

TEST_F(Screens, SecondManagerRemovesOnlyItsOwnComponent) {
  engine::Object* other = rt().CreateObject("Other");
  // The returned pointer may refer to a component that has already been removed, so it is not
  // used; the object is asked for its component instead.
  ScreenManager* second = other->Add<ScreenManager>();  // outside a frame
  (void)second;
  EXPECT_EQ(other->Get<ScreenManager>(), nullptr);
  EXPECT_EQ(ScreenManager::instance.Get(), manager);
  Frames(1);
  EXPECT_NE(Find("Other"), nullptr) << "its object stays";

  LoadScene(R"([{"name": "A", "components": [{"type": "ScreenManager"}]},
                {"name": "B", "components": [{"type": "ScreenManager"}]}])");
  // Of two managers in one scene the one created first keeps the role. Unlike a surplus
  // GameManager, the loser gives up its component and leaves its object standing.
  EXPECT_EQ(ScreenManager::instance.Get(), Find("A")->Get<ScreenManager>());
  EXPECT_EQ(Find("B")->Get<ScreenManager>(), nullptr);
}

TEST_F(Screens, BadNamesChangeNothing) {
  manager->ShowScreen("Home");
  // The template is looked up before anything is hidden, so a failed request leaves Home active
  // and current.
  manager->ShowScreen("Nowhere");
  EXPECT_TRUE(engine::Log::Contains("Screens/Nowhere"));
  EXPECT_TRUE(Shown("Home")->Owner().IsActive());
  EXPECT_EQ(manager->CurrentScreen.Get(), &Shown("Home")->Owner());
  EXPECT_FALSE(ScreenManager::PanelList.contains("Nowhere"));

  manager->ShowScreen("Plain");  // no BaseScreen: shown, no Init
  // CurrentScreen is used here because Shown would give null for an object without a
  // CountingScreen.
  EXPECT_TRUE(manager->CurrentScreen->IsActive());
  EXPECT_FALSE(Shown("Home")->Owner().IsActive());
}

}  // namespace
