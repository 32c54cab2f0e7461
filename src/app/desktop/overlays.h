// What the front end draws over the game's own UI: the simulated ads as a phone would show
// them (the banner strip, a full-screen interstitial or rewarded video with its countdown and
// close button), the reminder toast, the console's typing line and the debug text. Sizes are
// in layout units, so they scale with the UI.
#pragma once

#include <string_view>

#include "app/desktop/effect_tracker.h"
#include "app/desktop/touch_controls.h"
#include "app/desktop/ui_painter.h"
#include "app/desktop/ui_view.h"
#include "platform/engine/ui/rect_layout.h"
#include "platform/services/ad_screen.h"

namespace desktop {

class OverlayPainter {
 public:
  explicit OverlayPainter(UiPainter& painter);

  // The visible banners and the full-screen ad, if one has started.
  void Ads(const services::AdScreenState& ads, const UiView& view);
  // Where the full-screen ad's close button is, in pixels; empty (zero size) without one.
  const engine::ScreenRect& AdCloseButton() const { return close_; }
  // Where the newest banner is, in pixels; empty without one.
  const engine::ScreenRect& Banner() const { return banner_; }

  // The toast of the latest reminder, `age` seconds after it showed.
  void Toast(const EffectTracker::Toast& toast, double age, const UiView& view);
  // The line being typed into the console, under the console's rect (pixels).
  void ConsoleLine(std::string_view line, const engine::ScreenRect& console, bool caret,
                   const UiView& view);
  // The touch controls: the stick (its knob where the thumb is), the use and jump buttons, and
  // while `flying` the sink button.
  void Touch(const TouchControls& touch, const UiView& view, bool flying);
  // Lines of debug text in a dark box at the top left, under the balances.
  void Debug(std::string_view text, const UiView& view);

 private:
  UiPainter& painter_;
  const Sprite* white_;
  const Sprite* panel_;
  const Sprite* round_;
  const Sprite* circle_;
  const Sprite* close_icon_;
  const Sprite* play_;
  const Sprite* bar_back_;
  const Sprite* bar_fill_;
  engine::ScreenRect close_{}, banner_{};
};

// Whether a point (pixels) lies in a rect; false for an empty one.
inline bool Inside(const engine::ScreenRect& r, float x, float y) {
  return r.w > 0 && r.h > 0 && x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

}  // namespace desktop
