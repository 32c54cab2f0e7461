/*
 * Simulates a pointer over a small canvas and checks how a UIButton scales, shows its hover image,
 * reports clicks and greys out. The fixture builds the canvas from inline JSON, keeps a pointer to
 * the middle button and counts its clicks in a member the tests share with the subscribed
 * callback. Feedback is animated, so a test sends a pointer event, lets time run with Seconds or
 * Frames, and then reads the scale; reading it straight after the event would catch the tween part
 * way.
 */
#include <gtest/gtest.h>

#include <functional>

#include "common/runtime_fixture.h"
#include "frame/frame_types.h"
#include "frame/ui_button.h"
#include "platform/engine/ui/image_view.h"
#include "platform/engine/ui/ui_events.h"

namespace {

using Brightfold::Utils::UIButton;
using engine::Vec3;

// Buttons on a 1280x720 canvas: "Btn" fills the middle at twice its size, "HoverBtn" has a
// highlight image, "IconBtn" has its image only on a child.
class Buttons : public testing_support::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    // Comes before LoadScene because the JSON refers to components by type name, and a name that
    // is not registered makes the load fail.
    RegisterFrameTypes();
    LoadScene(R"([{"name": "Canvas", "components": [{"type": "UiRoot"}], "children": [
      {"name": "Btn", "scale": [2, 2, 1], "rect": {"size": [100, 100]},
       "components": [{"type": "ImageView", "color": [0.2, 0.4, 0.6, 1]}, {"type": "UIButton"}]},
      {"name": "HoverBtn", "scale": [1.5, 1.5, 1], "rect": {"anchorMin": [0.1, 0.1], "anchorMax": [0.1, 0.1]},
       "components": [{"type": "ImageView"}, {"type": "UIButton"}],
       "children": [{"name": "hover", "active": false, "scale": [0.5, 0.5, 1],
                     "components": [{"type": "ImageView", "raycastTarget": false}]}]},
      {"name": "IconBtn", "rect": {"anchorMin": [0.9, 0.9], "anchorMax": [0.9, 0.9]},
       "components": [{"type": "UIButton"}],
       "children": [{"name": "Icon", "components": [{"type": "ImageView", "color": [1, 0, 0, 1]}]}]}]}])");
    button = Find("Btn")->Get<UIButton>();
    button->clicked.Subscribe(std::function<void()>([this] { ++clicks; }));
  }
  Vec3 ScaleOf(const char* name) { return Find(name)->transform.localScale; }

  // Half of 1280 by 720, so it lies on "Btn"; kAway is near a corner, outside that button's 200 by
  // 200 area.
  static constexpr engine::Vec2 kCentre{640, 360};
  static constexpr engine::Vec2 kAway{5, 700};
  UIButton* button = nullptr;
  int clicks = 0;
};

TEST_F(Buttons, ScalesWhileHoveredAndPressedThenReturnsToRest) {
  // The rest scale is taken from the content, here 2, and is not assumed to be 1.
  EXPECT_EQ(button->vec3Default, (Vec3{2, 2, 1}));
  EXPECT_FALSE(button->hover);
  rt().Ui().PointerMove(kCentre);
  Seconds(0.2);
  // The hover and press scales are absolute: 1.02 replaces the rest scale of 2 and does not
  // multiply it to 2.04.
  EXPECT_EQ(ScaleOf("Btn"), (Vec3{1.02f, 1.02f, 1}));
  rt().Ui().PointerDown(kCentre);
  Seconds(0.2);
  EXPECT_EQ(ScaleOf("Btn"), (Vec3{0.95f, 0.95f, 1}));
  rt().Ui().PointerUp(kCentre);
  Seconds(0.2);
  EXPECT_EQ(ScaleOf("Btn"), (Vec3{2, 2, 1}));
  EXPECT_EQ(clicks, 1);

  rt().Ui().PointerMove(kAway);
  rt().Ui().PointerMove(kCentre);
  Seconds(0.05);
  rt().Ui().PointerMove(kAway);  // leaving half way through the hover tween
  Seconds(0.2);
  EXPECT_EQ(ScaleOf("Btn"), (Vec3{2, 2, 1}));
}

TEST_F(Buttons, NoFeedbackWithoutScaleOrInteractivity) {
  struct Case {
    bool isScale, interactable;
    int clicks;
  } cases[] = {{false, true, 1}, {true, false, 0}};
  // Scaling off still lets the click through; interactivity off stops both. The counter is reset
  // for each case because the fixture's callback keeps adding to it.
  for (const Case& c : cases) {
    clicks = 0;
    button->isScale = c.isScale;
    button->interactable = c.interactable;
    rt().Ui().PointerMove(kCentre);
    Seconds(0.2);
    EXPECT_EQ(ScaleOf("Btn"), (Vec3{2, 2, 1}));
    rt().Ui().PointerDown(kCentre);
    Seconds(0.2);
    EXPECT_EQ(ScaleOf("Btn"), (Vec3{2, 2, 1}));
    rt().Ui().PointerUp(kCentre);
    rt().Ui().PointerMove(kAway);
    Seconds(0.2);
    EXPECT_EQ(ScaleOf("Btn"), (Vec3{2, 2, 1}));
    EXPECT_EQ(clicks, c.clicks) << "isScale " << c.isScale << ", interactable " << c.interactable;
  }
}

TEST_F(Buttons, HoverImageShowsOnEnterAndGoesAfterLeave) {
  UIButton* withHover = Find("HoverBtn")->Get<UIButton>();
  engine::Object* hover = Find("hover");
  ASSERT_EQ(withHover->hover.Get(), hover->Get<engine::ImageView>());
  // The handlers are called directly with a default event, so the pointer's position plays no part
  // in this test.
  withHover->OnPointerEnter({});
  EXPECT_TRUE(hover->IsActive());
  Seconds(0.3);
  EXPECT_EQ(hover->transform.localScale, Vec3::One());
  EXPECT_EQ(ScaleOf("HoverBtn"), (Vec3{1.5f, 1.5f, 1})) << "the button itself keeps its scale";
  // Leaving scales the image on from 1 to 1.5 and hides it only when that ends, hence still active
  // after one frame and inactive after another 0.1 seconds.
  withHover->OnPointerLeave({});
  Frames(1);
  EXPECT_TRUE(hover->IsActive());
  Seconds(0.1);
  EXPECT_EQ(hover->transform.localScale, (Vec3{1.5f, 1.5f, 1}));
  EXPECT_FALSE(hover->IsActive());
}

TEST_F(Buttons, GreyedOutButtonKeepsItsColourAndIgnoresClicks) {
  engine::ImageView* image = Find("Btn")->Get<engine::ImageView>();
  button->OnSetButtonColor(false);
  // Only the alpha changes, from 1 to 0.5; the red, green and blue set in the scene must survive
  // both directions.
  EXPECT_EQ(image->color, (engine::Color{0.2f, 0.4f, 0.6f, 0.5f}));
  rt().Input([&] { rt().Ui().Click(*Find("Btn")); });
  EXPECT_EQ(clicks, 0);
  button->OnSetButtonColor(true);
  EXPECT_EQ(image->color, (engine::Color{0.2f, 0.4f, 0.6f, 1}));
  rt().Input([&] { rt().Ui().Click(*Find("Btn")); });
  EXPECT_EQ(clicks, 1);

  Find("IconBtn")->Get<UIButton>()->OnSetButtonColor(false);  // its image is on a child
  EXPECT_EQ(Find("Icon")->Get<engine::ImageView>()->color.a, 0.5f);
  EXPECT_FALSE(Find("IconBtn")->Get<UIButton>()->interactable);
}

}  // namespace
