// Pointer events of the UI: hit testing in drawing order, routing to the nearest handler,
// enter/leave and down/up/click sequences, buttons and the driver's direct click.
#include <gtest/gtest.h>

#include <string>

#include "hook_recorder.h"
#include "platform/engine/registry.h"
#include "platform/engine/runtime.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/ui_events.h"

namespace engine {
namespace {

using engine_test::HookLog;
using engine_test::Seq;
using engine_test::TakeHooks;

// Answers every pointer event by writing "tag.event".
class PointerProbe : public Component {
 public:
  std::string tag;
  bool HandlesPointer() const override { return true; }
  void OnPointerEnter(const PointerEvent& e) override { Note("enter", e); }
  void OnPointerLeave(const PointerEvent& e) override { Note("leave", e); }
  void OnPointerDown(const PointerEvent& e) override { Note("down", e); }
  void OnPointerUp(const PointerEvent& e) override { Note("up", e); }
  void OnPointerClick(const PointerEvent& e) override { Note("click", e); }

 private:
  void Note(const char* what, const PointerEvent& e) {
    EXPECT_EQ(e.target, &Owner());
    HookLog().push_back(tag + "." + what);
  }
};

class ClickTarget : public Component {
 public:
  void Hit() { HookLog().push_back("target.hit"); }
};

// Screen 1280 x 720. Panel spans x 440..840, y 210..510; Icon 440..840 x 310..410 inside it;
// Deep sits on the panel's right edge, 790..890 x 310..410, over the icon's end; Toast (a higher
// UI root, listed first) spans 540..740 x 50..150.
constexpr const char* kUi = R"([
  {"name": "Overlay", "components": [{"type": "UiRoot", "sortOrder": 5}], "children": [
    {"name": "Toast", "rect": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pos": [0, 100],
                               "size": [200, 100]},
     "components": [{"type": "ImageView"}]}]},
  {"name": "Canvas", "components": [{"type": "UiRoot"}], "children": [
    {"name": "Back", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
     "components": [{"type": "ImageView"}, {"type": "PointerProbe", "tag": "back"}]},
    {"name": "Panel", "rect": {"size": [400, 300]},
     "components": [{"type": "ImageView"}, {"type": "PointerProbe", "tag": "panel"}],
     "children": [
       {"name": "Label", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                  "size": [100, 50]},
        "components": [{"type": "TextLabel", "text": "Title"}]},
       {"name": "Icon", "rect": {"size": [400, 100]}, "components": [{"type": "ImageView"}]},
       {"name": "Deep", "rect": {"anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "size": [100, 100]},
        "components": [{"type": "ImageView"}, {"type": "PointerProbe", "tag": "deep"}]}]},
    {"name": "Cover", "active": false, "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                "size": [0, 0]},
     "components": [{"type": "ImageView"}, {"type": "PointerProbe", "tag": "cover"}]}]}])";

class UiEventsTest : public engine_test::EngineTest {
 protected:
  void SetUp() override {
    Registry::Get().Add<PointerProbe>("PointerProbe").Field("tag", &PointerProbe::tag);
    Registry::Get().Add<ClickTarget>("ClickTarget").Method("Hit", &ClickTarget::Hit);
    EngineTest::SetUp();
    rt().Ui().SetScreenSize({1280, 720});
  }
  UiEvents& ui() { return rt().Ui(); }
  std::string NameAt(Vec2 p) {
    Object* o = ui().HitTest(p);
    return o ? o->Name() : "(none)";
  }
};

struct HitCase {
  Vec2 point;
  const char* hit;
  const char* handler;
};

TEST_F(UiEventsTest, HitTestPicksTheTopmostAndRoutesToTheNearestHandler) {
  LoadScene(kUi);
  const HitCase cases[] = {
      {{100, 100}, "Back", "Back"},
      {{450, 220}, "Panel", "Panel"},  // the label lets pointers through
      {{600, 320}, "Icon", "Panel"},   // child over parent; the parent handles it
      {{800, 320}, "Deep", "Deep"},    // later sibling over the icon, its own handler
      {{880, 320}, "Deep", "Deep"},    // outside its parent's rect still counts
      {{640, 100}, "Toast", ""},       // the higher root covers the canvas; no handler
      {{2000, 100}, "(none)", ""},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.point.x) + ", " + std::to_string(c.point.y));
    EXPECT_EQ(NameAt(c.point), c.hit);
    Object* handler = UiEvents::HandlerOf(ui().HitTest(c.point));
    EXPECT_EQ(handler ? handler->Name() : "", c.handler);
  }
}

TEST_F(UiEventsTest, PointerSequencesGoToTheHandlerUnderThePointer) {
  LoadScene(kUi);
  ui().PointerMove({600, 320});
  EXPECT_EQ(TakeHooks(), (Seq{"panel.enter"}));
  ui().PointerMove({450, 220});  // still over the same handler
  EXPECT_EQ(TakeHooks(), Seq{});
  ui().PointerDown({450, 220});
  ui().PointerUp({455, 225});
  EXPECT_EQ(TakeHooks(), (Seq{"panel.down", "panel.up", "panel.click"}));
  ui().PointerMove({800, 320});
  EXPECT_EQ(TakeHooks(), (Seq{"panel.leave", "deep.enter"}));
  // Released elsewhere: up to the pressed one, no click.
  ui().PointerDown({800, 320});
  ui().PointerUp({100, 100});
  EXPECT_EQ(TakeHooks(), (Seq{"deep.down", "deep.leave", "back.enter", "deep.up"}));
  ui().PointerMove({640, 100});
  EXPECT_EQ(TakeHooks(), (Seq{"back.leave"}));
  ui().PointerDown({640, 100});
  ui().PointerUp({640, 100});
  EXPECT_EQ(TakeHooks(), Seq{});
}

TEST_F(UiEventsTest, ButtonPlaysItsSoundAndFiresItsBindingsThenItsEventOnlyWhileInteractable) {
  LoadScene(R"([{"name": "Canvas", "components": [{"type": "UiRoot"}], "children": [
      {"name": "Target", "components": [{"type": "ClickTarget"}]},
      {"name": "Ok", "rect": {"size": [200, 80]},
       "components": [{"type": "ImageView"},
                      {"type": "Button", "onClick": ["#Canvas/Target:ClickTarget.Hit"]}],
       "children": [{"name": "Caption", "components": [{"type": "TextLabel",
                                                        "raycastTarget": true}]}]}]}])");
  Object* ok = Find("Ok");
  Button* button = ok->Get<Button>();
  ASSERT_NE(button, nullptr);
  button->clicked.Subscribe([] { HookLog().push_back("clicked"); });
  engine::RecordingSound sound;
  rt().SetSound(&sound);

  ui().PointerDown({640, 360});  // on the caption, routed up to the button
  ui().PointerUp({640, 360});
  EXPECT_EQ(TakeHooks(), (Seq{"target.hit", "clicked"}));
  EXPECT_TRUE(ui().Click(*Find("Caption")));
  EXPECT_EQ(TakeHooks(), (Seq{"target.hit", "clicked"}));

  button->interactable = false;
  ui().PointerDown({640, 360});
  ui().PointerUp({640, 360});
  ui().Click(*ok);
  EXPECT_EQ(TakeHooks(), Seq{});
  EXPECT_EQ(sound.Names(), (std::vector<std::string>{"ui_press", "ui_press"}))
      << "each click that fired plays the press";
  rt().SetSound(nullptr);
}

TEST_F(UiEventsTest, DirectClickSendsDownUpClickToTheNearestHandler) {
  LoadScene(kUi);
  EXPECT_TRUE(ui().Click(*Find("Icon")));
  EXPECT_EQ(TakeHooks(), (Seq{"panel.down", "panel.up", "panel.click"}));
  EXPECT_FALSE(ui().Click(*Find("Toast")));
  // An inactive object is not clicked, nor is the click passed on to an active ancestor.
  Object* deep = Find("Deep");
  deep->SetActive(false);
  EXPECT_FALSE(ui().Click(*deep));
  EXPECT_FALSE(ui().Click(*Find("Cover")));
  EXPECT_EQ(TakeHooks(), Seq{});
}

}  // namespace
}  // namespace engine
