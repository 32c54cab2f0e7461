/*
 * Turns a layout's anchors, pivot, offset and size into a rectangle in the parent's space, taking
 * the narrow screen's value for each setting that has one.
 */
#include "platform/engine/ui/rect_layout.h"

namespace engine {

ScreenRect RectLayout::Place(const ScreenRect& parent, bool narrow) const {
  auto pick = [narrow](const std::optional<Vec2>& n, Vec2 v) { return narrow && n ? *n : v; };
  const Vec2 anchorMin = pick(narrowAnchorMin, this->anchorMin);
  const Vec2 anchorMax = pick(narrowAnchorMax, this->anchorMax);
  const Vec2 pivot = Pivot(narrow);
  const Vec2 anchoredPosition = pick(narrowPos, this->anchoredPosition);
  const Vec2 sizeDelta = pick(narrowSize, this->sizeDelta);
  float ax0 = parent.x + anchorMin.x * parent.w, ax1 = parent.x + anchorMax.x * parent.w;
  float ay0 = parent.y + anchorMin.y * parent.h, ay1 = parent.y + anchorMax.y * parent.h;
  // Equal anchors span nothing, so sizeDelta is then the size itself; anchors 0 to 1 in an 800
  // wide parent with sizeDelta.x of -20 give 780.
  float w = ax1 - ax0 + sizeDelta.x, h = ay1 - ay0 + sizeDelta.y;
  float refX = Lerp(ax0, ax1, pivot.x) + anchoredPosition.x;
  float refY = Lerp(ay0, ay1, pivot.y) + anchoredPosition.y;
  return {refX - pivot.x * w, refY - pivot.y * h, w, h};
}

}  // namespace engine
