#include "app/desktop/render_scale.h"

#include <algorithm>

namespace desktop {
namespace {

constexpr double kSecond = 1;     // each verdict counts this long
constexpr double kGap = 1;        // a longer pause between frames (a hidden page) starts over
constexpr int kLongestWait = 60;  // seconds, between steps up that keep failing

}  // namespace

void RenderScale::SetLowest(float lowest) {
  lowest_ = std::clamp(lowest, 0.1f, 1.f);
  scale_ = std::max(scale_, lowest_);
}

void RenderScale::Fix(float scale) {
  fixed_ = false;
  Change(scale);
  fixed_ = true;
}

void RenderScale::Reset() {
  const float lowest = lowest_;
  *this = RenderScale(lowest);
}

float LowestRenderScale(float density) {
  return std::min(0.5f, 1 / std::max(density, 1.0f));
}

bool RenderScale::Change(float scale) {
  scale = std::clamp(scale, lowest_, 1.f);
  if (scale > 0.97f) scale = 1;  // steps up land on the whole resolution, not just below it
  if (fixed_ || scale == scale_) return false;
  raised_ = scale > scale_;
  scale_ = scale;
  settling_ = true;
  fastWindows_ = 0;
  return true;
}

bool RenderScale::Frame(double seconds) {
  if (fixed_) return false;
  const bool gap = lastFrame_ < 0 || seconds - lastFrame_ > kGap;
  lastFrame_ = seconds;
  if (gap) {
    windowStart_ = seconds;
    frames_ = 0;
    return false;
  }
  ++frames_;
  const double span = seconds - windowStart_;
  if (span < kSecond) return false;
  const double fps = frames_ / span;
  windowStart_ = seconds;
  frames_ = 0;
  if (settling_) {
    settling_ = false;
    return false;
  }
  if (fps < kSlowFps) {
    fastWindows_ = 0;
    if (raised_) upAfter_ = std::min(upAfter_ * 2, kLongestWait);  // that step up was too far
    raised_ = false;
    return Change(scale_ * kStep);
  }
  raised_ = false;  // a step up that holds
  if (fps < kFastFps) {
    fastWindows_ = 0;
    return false;
  }
  if (++fastWindows_ < upAfter_ || scale_ >= 1) return false;
  return Change(scale_ / kStep);
}

}  // namespace desktop
