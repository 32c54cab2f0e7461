// Placing UI objects: the safe area that keeps layouts clear of a banner, and shrinking a panel
// that does not fit, with its own transform left as its tween writes it.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "hook_recorder.h"
#include "platform/engine/runtime.h"
#include "platform/engine/ui/ui_events.h"
#include "platform/engine/ui/ui_layout.h"

namespace engine {
namespace {

// A popup over the whole screen: its mask stretched over it, its 800 x 600 panel in the middle
// in the safe area and shrunk to fit, a 100 x 50 button at the panel's top left; and a HUD
// button at the screen's top right, in the safe area.
constexpr const char* kUi = R"([
  {"name": "Canvas", "components": [{"type": "UiRoot"}], "children": [
    {"name": "Popup", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
     "children": [
       {"name": "Mask", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}},
       {"name": "Panel", "rect": {"size": [800, 600], "safeArea": true, "shrinkToFit": true},
        "children": [
          {"name": "Button", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                      "size": [100, 50]}}]}]},
    {"name": "Pause", "rect": {"anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
                               "pos": [-10, 10], "size": [50, 50], "safeArea": true}}]}])";

class UiLayoutTest : public engine_test::EngineTest {
 protected:
  ScreenRect At(const char* path) {
    UiPlacement p;
    EXPECT_TRUE(PlaceOnScreen(*Find(path), rt().Ui().ScreenSize(), p)) << path;
    return p.rect;
  }
  // Every placed rect by name, as the walk that draws and hit-tests sees them.
  std::map<std::string, ScreenRect> Walked() {
    std::map<std::string, ScreenRect> out;
    VisitUi(rt(), rt().Ui().ScreenSize(),
            [&](Object& o, const UiPlacement& p) { out[o.Name()] = p.rect; });
    return out;
  }
};

void ExpectRect(const ScreenRect& r, float x, float y, float w, float h, const char* what) {
  EXPECT_NEAR(r.x, x, 0.01f) << what;
  EXPECT_NEAR(r.y, y, 0.01f) << what;
  EXPECT_NEAR(r.w, w, 0.01f) << what;
  EXPECT_NEAR(r.h, h, 0.01f) << what;
}

TEST_F(UiLayoutTest, SafeAreaAndShrinkToFitKeepPanelsClearOfTheBannerAndOnScreen) {
  LoadScene(kUi);
  struct Case {
    const char* name;
    Vec2 screen;
    ScreenInsets insets;
    ScreenRect panel, button, pause;
  } cases[] = {
      // Room enough: the panel at its own size in the middle.
      {"roomy", {1280, 720}, {}, {240, 60, 800, 600}, {240, 60, 100, 50}, {1220, 10, 50, 50}},
      // A banner of 60 at the top: the panel centred below it, the HUD button under it.
      {"banner", {1280, 720}, {60, 0}, {240, 90, 800, 600}, {240, 90, 100, 50}, {1220, 70, 50, 50}},
      // Too little height: shrunk evenly to 544 - 16 high, centred in what is left.
      {"short", {1280, 604}, {60, 0}, {288, 68, 704, 528}, {288, 68, 88, 44}, {1220, 70, 50, 50}},
      // Too narrow: shrunk to the width, margins kept.
      {"narrow", {416, 900}, {0, 40}, {8, 280, 400, 300}, {8, 280, 50, 25}, {356, 10, 50, 50}},
  };
  for (const Case& c : cases) {
    rt().Ui().SetScreenSize(c.screen);
    rt().Ui().SetSafeInsets(c.insets);
    ExpectRect(At("Canvas/Popup/Panel"), c.panel.x, c.panel.y, c.panel.w, c.panel.h, c.name);
    ExpectRect(At("Canvas/Popup/Panel/Button"), c.button.x, c.button.y, c.button.w, c.button.h,
               c.name);
    ExpectRect(At("Canvas/Pause"), c.pause.x, c.pause.y, c.pause.w, c.pause.h, c.name);
    ExpectRect(At("Canvas/Popup/Mask"), 0, 0, c.screen.x, c.screen.y, c.name);  // all of it
    // The walk places them where PlaceOnScreen does.
    std::map<std::string, ScreenRect> walked = Walked();
    ExpectRect(walked["Button"], c.button.x, c.button.y, c.button.w, c.button.h, c.name);
  }
  // The panel's own scale (a tween's) still applies, over the fit.
  rt().Ui().SetScreenSize({1280, 604});
  rt().Ui().SetSafeInsets({60, 0});
  Find("Canvas/Popup/Panel")->transform.localScale = {0.5f, 0.5f, 1};
  ExpectRect(At("Canvas/Popup/Panel"), 464, 200, 352, 264, "half-way through a scale-in");
}

TEST_F(UiLayoutTest, ANarrowScreenTakesTheNarrowValuesGivenAndKeepsTheOthers) {
  LoadScene(R"([{"name": "Canvas", "components": [{"type": "UiRoot"}], "children": [
    {"name": "Panel", "rect": {"size": [800, 400], "narrowSize": [600, 700]}, "children": [
      {"name": "Button", "rect": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                                  "pos": [-200, -10], "size": [160, 60],
                                  "narrowPos": [0, -90]}}]}]}])");
  rt().Ui().SetScreenSize({1280, 720});
  EXPECT_FALSE(rt().Ui().Narrow());
  ExpectRect(At("Canvas/Panel"), 240, 160, 800, 400, "wide");
  ExpectRect(At("Canvas/Panel/Button"), 360, 490, 160, 60, "wide");
  rt().Ui().SetScreenSize({650, 1400});  // a phone held upright
  EXPECT_TRUE(rt().Ui().Narrow());
  ExpectRect(At("Canvas/Panel"), 25, 350, 600, 700, "narrow");
  ExpectRect(At("Canvas/Panel/Button"), 245, 900, 160, 60, "narrow: its size stays");
}

}  // namespace
}  // namespace engine
