// Dynamic resolution: the share of the display's pixels a window draws, lowered while frames
// come too slowly and raised again once they come at the display's rate. The browser build
// uses it, where a machine without a GPU pays for every pixel: fewer pixels each frame, and
// the browser stretches the picture to the page. It never goes coarser than `lowest` (the
// browser's one pixel per page point), so text stays readable.
#pragma once

namespace desktop {

class RenderScale {
 public:
  // Frame rates over a second that move the scale: under kSlowFps it steps down; at kFastFps or
  // more for a while it steps back up.
  static constexpr double kSlowFps = 40, kFastFps = 55;
  static constexpr float kStep = 0.85f;  // of the linear scale, a step down (its inverse up)

  explicit RenderScale(float lowest = 1) { SetLowest(lowest); }

  // The smallest scale allowed (clamped to 1 at most); the scale follows it when above.
  void SetLowest(float lowest);
  // Holds the scale at `scale` (within the lowest and 1) whatever the frame rate.
  void Fix(float scale);
  // Back to the whole resolution, counting afresh (the dynamic resolution was switched off).
  void Reset();
  // One frame shown at `seconds` (a steady clock); true when the scale changed.
  bool Frame(double seconds);
  float Scale() const { return scale_; }

 private:
  bool Change(float scale);

  float scale_ = 1, lowest_ = 1;
  double windowStart_ = -1, lastFrame_ = -1;  // of the second being counted, of the last frame
  int frames_ = 0;
  bool settling_ = false;  // the second after a change, with its resize, is not judged
  int fastWindows_ = 0;    // seconds in a row at kFastFps or more
  int upAfter_ = 5;        // such seconds before a step up; doubles each time one fails
  bool raised_ = false;    // the last change was a step up, not judged yet
  bool fixed_ = false;
};

// The coarsest scale for a display of `density` pixels per point: a pixel per point, and at
// least half the pixels each way.
float LowestRenderScale(float density);

}  // namespace desktop
