// How the UI's layout space maps to the framebuffer: layouts are written for 1280x720 units,
// the units scale evenly until that area fits the window, and the layout space then extends in
// the other direction so that it fills the window. A unit never gets smaller than
// kMinPointsPerUnit of the display's points, though: on a phone's small screen (either way up)
// the layout space grows instead, and text stays as large as it reads.
#pragma once

#include <algorithm>

#include "platform/engine/math.h"

namespace desktop {

struct UiView {
  static constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;
  static constexpr float kMinPointsPerUnit = 0.6f;

  float pixelWidth = kReferenceWidth, pixelHeight = kReferenceHeight;  // the framebuffer
  float scale = 1;                                                     // pixels per unit

  // `uiScale` (the player's setting) grows or shrinks the UI from its fit; `density` is the
  // display's pixels per point (a high-density screen's, a browser's device pixel ratio).
  static UiView For(int pixelWidth, int pixelHeight, float uiScale = 1, float density = 1) {
    UiView v;
    v.pixelWidth = static_cast<float>(std::max(pixelWidth, 1));
    v.pixelHeight = static_cast<float>(std::max(pixelHeight, 1));
    const float fit = std::min(v.pixelWidth / kReferenceWidth, v.pixelHeight / kReferenceHeight);
    v.scale = std::max(fit, kMinPointsPerUnit * std::max(density, 0.25f)) *
              std::clamp(uiScale, 0.5f, 2.f);
    return v;
  }
  // The screen size the runtime lays out and hit-tests in.
  engine::Vec2 LayoutSize() const { return {pixelWidth / scale, pixelHeight / scale}; }
  engine::Vec2 ToLayout(float px, float py) const { return {px / scale, py / scale}; }
};

}  // namespace desktop
