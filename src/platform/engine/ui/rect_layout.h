// Rect layout of a UI object inside its parent's rect. Screen space is in pixels with the
// origin at the top left and y growing downwards; anchors (0,0) are the parent's top left.
#pragma once

#include <optional>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace engine {

struct ScreenRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

class RectLayout : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;     // pivot offset from the anchors' reference point, pixels
  Vec2 sizeDelta{100, 100};  // size added to the anchors' span, pixels
  // Placed in the screen's safe area (its parent's rect without what the system draws over the
  // screen's edges, such as an ad banner) instead of the whole of its parent's rect.
  bool safeArea = false;
  // Scaled down evenly, and moved in, when it does not fit its parent's rect (or safe area)
  // with kFitMargin to spare; drawn at its own size when it fits. Its transform is not
  // touched, so a tween of its scale runs as written.
  bool shrinkToFit = false;
  // On a narrow screen (a phone held upright: UiEvents::Narrow) the values given here replace
  // the ones above; those left out stay.
  std::optional<Vec2> narrowAnchorMin, narrowAnchorMax, narrowPivot, narrowPos, narrowSize;

  static constexpr float kFitMargin = 8;

  // This rect inside a parent rect, before any scale; `narrow` takes the narrow screen's values.
  ScreenRect Place(const ScreenRect& parent, bool narrow = false) const;
  Vec2 Pivot(bool narrow) const { return narrow && narrowPivot ? *narrowPivot : pivot; }
};

}  // namespace engine
