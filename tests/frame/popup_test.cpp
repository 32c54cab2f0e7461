/*
 * Covers the life of a popup with small classes and templates written by the test itself. Show
 * finds or builds the popup under the manager's container, runs Init and starts the scale-in;
 * Dissmiss empties the class's Instance and scales the panel out before the object is deactivated
 * or destroyed. Instance belongs to one popup class, while popupsDict, maskPref and the manager
 * instance are static and shared between them. Templates have to be in place before the scene or
 * the popup that reads them is made, so tests that alter one do it ahead of OpenScene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "common/runtime_fixture.h"
#include "frame/frame_types.h"
#include "frame/popup.h"
#include "frame/popup_manager.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"

namespace {

using engine::Vec3;

// Counts Init calls, which shows how often Show has run its opening steps. The base Init must
// still be called, or the override would replace that work instead of adding to it.
class FirstPopup : public Popup<FirstPopup> {
 public:
  static constexpr const char* kResourceName = "FirstPopup";
  int inits = 0;
  void Init() override {
    BasePopup::Init();
    ++inits;
  }
};

class SecondPopup : public Popup<SecondPopup> {
 public:
  static constexpr const char* kResourceName = "SecondPopup";
};

class GhostPopup : public Popup<GhostPopup> {  // no template under its name
 public:
  static constexpr const char* kResourceName = "Ghost";
};

class MisfitPopup : public Popup<MisfitPopup> {  // its template carries another popup class
 public:
  static constexpr const char* kResourceName = "Misfit";
};

// Test popups over a scene whose popup manager sits on "Popups" under a canvas.
class Popups : public testing_support::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    RegisterFrameTypes();
    // GhostPopup is left out because no template names it. MisfitPopup is registered although its
    // template carries SecondPopup, so its failure comes from the template and not from an unknown
    // type.
    engine::Registry& r = engine::Registry::Get();
    r.Add<FirstPopup>("FirstPopup").Base<BasePopup>().Method("OnClose", &FirstPopup::OnClose);
    r.Add<SecondPopup>("SecondPopup").Base<BasePopup>();
    r.Add<MisfitPopup>("MisfitPopup").Base<BasePopup>();
    // The mask's own transform is not what it shows with: it is reset under the popup.
    WriteTemplate("Popups/Mask", R"({"name": "Mask", "position": [4, 5, 6], "scale": [3, 3, 3]})");
    WritePopup("FirstPopup", nlohmann::json::object());
    WritePopup("SecondPopup", nlohmann::json::object());
    WritePopup("Misfit", nlohmann::json::object(), "SecondPopup");
  }

  // An inactive popup template with a "Panel" as bgScale (unless `fields` sets it).
  void WritePopup(const std::string& name, nlohmann::json fields, std::string type = "") {
    nlohmann::json component = {{"type", type.empty() ? name : type}, {"bgScale", "#Panel"}};
    component.update(fields);
    // The nesting of braces decides the JSON shape: {component} is an array with one object, and
    // the extra pair around {"name", "Panel"} likewise makes an array of one child. With one pair
    // fewer, children would become an object.
    nlohmann::json doc = {{"name", name},
                          {"active", false},
                          {"components", {component}},
                          {"children", {{{"name", "Panel"}}}}};
    WriteTemplate("Popups/" + name, doc.dump());
  }

  // May be called again within a test to stand for a scene change; both pointers are then fetched
  // anew, as the old ones belong to the scene that left.
  void OpenScene() {
    LoadScene(R"([{"name": "Canvas", "children": [
                    {"name": "Hud"},
                    {"name": "Popups", "components": [{"type": "PopupManager"}]}]}])");
    container = Find("Popups");
    manager = container->Get<PopupManager>();
  }

  // Needs a popup with a panel, since bgScale is dereferenced without a check.
  static Vec3 PanelScale(const BasePopup& popup) { return popup.bgScale->transform.localScale; }
  // Looks at direct children by the name a mask copy receives, so a mask nested deeper would not
  // count.
  static int Masks(const engine::Object& popup) {
    int n = 0;
    for (engine::Object* child : popup.ChildList())
      n += child->Name() == "Mask(Clone)";
    return n;
  }

  engine::Object* container = nullptr;
  PopupManager* manager = nullptr;
};

TEST_F(Popups, ShowMakesThePopupOnceAndReplaysItsScaleIn) {
  OpenScene();
  FirstPopup::Show();
  FirstPopup* popup = FirstPopup::Instance.Get();
  ASSERT_NE(popup, nullptr);
  engine::Object* object = &popup->Owner();
  EXPECT_EQ(object->Name(), "FirstPopup(Clone)");
  EXPECT_EQ(object->Parent(), container);
  EXPECT_TRUE(object->IsActive());
  // Half a second outlasts the default scale-in, so the panel is at rest at exactly one before the
  // replay.
  Seconds(0.5);
  EXPECT_EQ(PanelScale(*popup), Vec3::One());

  FirstPopup::Show();  // while open: no second object, the scale-in starts over
  EXPECT_EQ(FirstPopup::Instance.Get(), popup);
  EXPECT_EQ(PanelScale(*popup), popup->customScale);
  // Each of the two Show calls so far ran Init, including the one made while the popup was open.
  EXPECT_EQ(popup->inits, 2);

  FirstPopup::Dissmiss();
  Seconds(0.5);
  EXPECT_FALSE(object->IsActive());
  FirstPopup::Show();  // after closing: the same object again
  EXPECT_EQ(FirstPopup::Instance.Get(), popup);
  EXPECT_TRUE(object->IsActive());
  EXPECT_EQ(popup->inits, 3);
  EXPECT_EQ(container->ChildCount(), 1u);
  // The dictionary is keyed by kResourceName, without the "(Clone)" that the object's own name
  // carries.
  EXPECT_EQ(PopupManager::popupsDict["FirstPopup"].Get(), object);
}

TEST_F(Popups, EachPopupGetsOneMaskAsItsFirstChildHoweverOftenOpened) {
  WritePopup("SecondPopup", {{"AddMask", false}});
  OpenScene();
  // Three full rounds and the Show after them open each popup four times, so a mask added per
  // opening would give four instead of one.
  for (int round = 0; round < 3; ++round) {
    FirstPopup::Show();
    SecondPopup::Show();
    Seconds(0.5);
    FirstPopup::Dissmiss();
    SecondPopup::Dissmiss();
    Seconds(0.5);
  }
  FirstPopup::Show();
  SecondPopup::Show();
  const engine::Object& first = FirstPopup::Instance->Owner();
  EXPECT_EQ(Masks(first), 1);
  EXPECT_EQ(first.Child(0)->Name(), "Mask(Clone)") << "drawn behind the popup's content";
  // The mask template sits at 4, 5, 6 with scale 3; zero and one here prove that the copy was
  // reset and did not keep the template's values.
  EXPECT_EQ(first.Child(0)->transform.localPosition, Vec3::Zero());
  EXPECT_EQ(first.Child(0)->transform.localScale, Vec3::One());
  EXPECT_EQ(Masks(SecondPopup::Instance->Owner()), 0) << "AddMask false";
}

TEST_F(Popups, LaterPopupDrawsOverEarlierAndReshowingDoesNotReorder) {
  OpenScene();
  FirstPopup::Show();
  SecondPopup::Show();
  engine::Object* first = &FirstPopup::Instance->Owner();
  engine::Object* second = &SecondPopup::Instance->Owner();
  // Children further back in the sibling list draw later, so index 1 of two is the front.
  EXPECT_EQ(second->SiblingIndex(), 1);
  FirstPopup::Show();  // already active: stays behind
  EXPECT_EQ(second->SiblingIndex(), 1);
  EXPECT_EQ(first->SiblingIndex(), 0);

  FirstPopup::Dissmiss();
  Seconds(0.5);
  FirstPopup::Show();  // becomes active again: brought in front
  // Going from inactive to active moves the popup to the end of the list, so the two have changed
  // places.
  EXPECT_EQ(first->SiblingIndex(), 1);
}

TEST_F(Popups, CheckPopupHoldsUntilTheScaleOutEnds) {
  OpenScene();
  EXPECT_FALSE(manager->CheckPopup()) << "empty container";
  FirstPopup::Show();
  EXPECT_TRUE(manager->CheckPopup());
  Seconds(0.5);
  // Held as a plain pointer because Dissmiss empties Instance, and the closing popup is inspected
  // after that.
  FirstPopup* popup = FirstPopup::Instance.Get();
  FirstPopup::Dissmiss();
  EXPECT_FALSE(FirstPopup::Instance);
  FirstPopup::Dissmiss();  // closing already: nothing
  // The default scale-out ends between 0.2 s and 0.3 s after Dissmiss: at the first check the
  // popup is still active and counts as open, at the second it no longer does.
  Seconds(0.2);
  EXPECT_TRUE(manager->CheckPopup()) << "still scaling out";
  EXPECT_TRUE(popup->IsClosing());
  Seconds(0.1);
  EXPECT_FALSE(manager->CheckPopup());
  EXPECT_FALSE(popup->Owner().IsActive());

  SecondPopup::Show();
  // FirstPopup is closed by now, so the answer comes from SecondPopup alone, whose own flag stays
  // set under an inactive container.
  container->SetActive(false);  // only the popup's own flag counts
  EXPECT_TRUE(manager->CheckPopup());
}

TEST_F(Popups, PanelStartsAtCustomScaleAndEndsAtExactlyOne) {
  WritePopup("FirstPopup", {{"customScale", {0.5, 0.6, 0.7}}, {"duration", 0.5}});
  OpenScene();
  const Vec3 start{0.5f, 0.6f, 0.7f};
  FirstPopup::Show();
  FirstPopup* popup = FirstPopup::Instance.Get();
  EXPECT_EQ(PanelScale(*popup), start);
  Frames(1);
  EXPECT_EQ(PanelScale(*popup), start) << "the first frame shows the start value";
  float peak = 0;
  // With a duration of 0.5 s the scale-in takes 30 frames; 40 leave room for it to settle. The
  // peak is tracked because the overshoot is gone by the end.
  for (int i = 0; i < 40; ++i) {
    Frames(1);
    peak = std::max(peak, PanelScale(*popup).x);
  }
  EXPECT_GT(peak, 1.0f) << "out-back overshoots and settles back";
  EXPECT_EQ(PanelScale(*popup), Vec3::One());

  FirstPopup::Dissmiss();
  // Reset so that the overshoot of the scale-in cannot satisfy the check on the scale-out.
  peak = 0;
  for (int i = 0; i < 40; ++i) {
    Frames(1);
    peak = std::max(peak, PanelScale(*popup).x);
  }
  EXPECT_GT(peak, 1.0f) << "in-back grows slightly before it shrinks";
  EXPECT_EQ(PanelScale(*popup), Vec3::Zero());
  EXPECT_FALSE(popup->Owner().IsActive());
}

TEST_F(Popups, ShowDuringTheScaleOutKeepsThePopupOpen) {
  OpenScene();
  FirstPopup::Show();
  Seconds(0.5);
  FirstPopup* popup = FirstPopup::Instance.Get();
  FirstPopup::Dissmiss();
  // Five frames are 0.083 s, well inside the scale-out, so a close is still pending when Show
  // comes.
  Frames(5);
  FirstPopup::Show();
  EXPECT_EQ(FirstPopup::Instance.Get(), popup);
  EXPECT_FALSE(popup->IsClosing());
  // Longer than the remaining scale-out and a whole scale-in together, so a close that had
  // survived would have switched the popup off by now.
  Seconds(1);
  EXPECT_TRUE(popup->Owner().IsActive()) << "the pending close was dropped";
  EXPECT_EQ(PanelScale(*popup), Vec3::One());
  EXPECT_TRUE(manager->CheckPopup());
}

TEST_F(Popups, DestroyedPopupIsMadeAnewFromItsTemplate) {
  WritePopup("FirstPopup", {{"HideIsDestroy", true}});
  WritePopup("SecondPopup", {{"HideIsDestroy", true}, {"bgScale", nullptr}});
  OpenScene();
  FirstPopup::Show();
  Seconds(0.5);
  // A Ref turns false once its object is destroyed, which a plain pointer could not show.
  engine::Ref<engine::Object> gone(&FirstPopup::Instance->Owner());
  FirstPopup::Dissmiss();
  Seconds(0.5);
  EXPECT_FALSE(gone) << "destroyed at the end of its scale-out";
  FirstPopup::Show();
  ASSERT_TRUE(FirstPopup::Instance);
  EXPECT_EQ(FirstPopup::Instance->Owner().Parent(), container);

  // Without a panel the destruction is only pending when the next Show comes.
  SecondPopup::Show();
  engine::Ref<engine::Object> leaving(&SecondPopup::Instance->Owner());
  // Nothing has to scale out, so the destruction is requested at once but carried out at the end
  // of the frame. The dictionary still leads to a living object here, and Show must not hand it
  // out again.
  SecondPopup::Dissmiss();
  SecondPopup::Show();
  ASSERT_TRUE(SecondPopup::Instance);
  engine::Object* remade = &SecondPopup::Instance->Owner();
  EXPECT_NE(remade, leaving.Get());
  Frames(1);
  EXPECT_FALSE(leaving);
  // The old popup's destruction, which happens after the new one has registered itself, must not
  // clear the new Instance.
  EXPECT_EQ(SecondPopup::Instance.Get(), remade->Get<SecondPopup>());
  EXPECT_TRUE(remade->IsActive());
  // One remade object for each of the two classes; the destroyed ones have left the container.
  EXPECT_EQ(container->ChildCount(), 2u);
}

TEST_F(Popups, NextSceneMakesItsPopupsAgain) {
  OpenScene();
  FirstPopup::Show();
  // The scene is replaced while the popup is still scaling out, so the dictionary entry and the
  // close in progress both refer to an object that goes away.
  FirstPopup::Dissmiss();
  OpenScene();  // the old scene goes with its popups; the dictionary keeps stale entries
  EXPECT_FALSE(FirstPopup::Instance);
  FirstPopup::Show();
  ASSERT_TRUE(FirstPopup::Instance);
  EXPECT_EQ(FirstPopup::Instance->Owner().Parent(), container);
  EXPECT_EQ(PopupManager::instance.Get(), manager);
}

TEST_F(Popups, PopupWithoutPanelOpensAndClosesAtOnce) {
  WritePopup("FirstPopup", {{"bgScale", nullptr}});
  OpenScene();
  FirstPopup::Show();
  FirstPopup* popup = FirstPopup::Instance.Get();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->Owner().IsActive());
  FirstPopup::Dissmiss();
  // No frame has run since Dissmiss: without a panel there is no scale-out to wait for.
  EXPECT_FALSE(popup->Owner().IsActive());
  EXPECT_FALSE(manager->CheckPopup());
}

TEST_F(Popups, UnknownPopupLogsItsPathAndOpensNothing) {
  OpenScene();
  GhostPopup::Show();
  EXPECT_TRUE(engine::Log::Contains("Popups/Ghost"));
  EXPECT_FALSE(GhostPopup::Instance);
  EXPECT_EQ(container->ChildCount(), 0u);
  // Dissmiss without an open popup must be harmless.
  GhostPopup::Dissmiss();
  EXPECT_FALSE(manager->CheckPopup());

  MisfitPopup::Show();  // made, but it is not a MisfitPopup: stays closed
  EXPECT_TRUE(engine::Log::Contains("Popups/Misfit"));
  EXPECT_FALSE(MisfitPopup::Instance);
  // An object was built from the template, but nothing active may remain of it, or the manager
  // would report an open popup that no class can close.
  EXPECT_FALSE(manager->CheckPopup());
}

TEST_F(Popups, WithoutAManagerShowLogsAndOpensNothing) {
  // Loads its own scene instead of calling OpenScene, so `container` and `manager` stay null and
  // must not be used here.
  LoadScene(R"([{"name": "Canvas"}])");
  FirstPopup::Show();
  EXPECT_FALSE(FirstPopup::Instance);
  EXPECT_TRUE(engine::Log::Contains("no popup manager"));
}

TEST_F(Popups, MissingMaskTemplateLeavesPopupsWithoutMasks) {
  // Removed before the scene opens, because maskPref is already settled right after the manager is
  // created.
  std::filesystem::remove(std::filesystem::path(root_) / "templates/Popups/Mask.json");
  OpenScene();
  EXPECT_FALSE(PopupManager::maskPref);
  FirstPopup::Show();
  ASSERT_TRUE(FirstPopup::Instance);
  EXPECT_EQ(Masks(FirstPopup::Instance->Owner()), 0);
  EXPECT_TRUE(FirstPopup::Instance->Owner().IsActive());
}

}  // namespace
