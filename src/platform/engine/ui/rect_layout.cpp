/*
 * Turns anchors, pivot and offsets into a pixel rect within the parent's rect.
 */
#include "platform/engine/ui/rect_layout.h"

namespace engine {

ScreenRect RectLayout::Place(const ScreenRect& parent) const {
  float ax0 = parent.x + anchorMin.x * parent.w, ax1 = parent.x + anchorMax.x * parent.w;
  float ay0 = parent.y + anchorMin.y * parent.h, ay1 = parent.y + anchorMax.y * parent.h;
  // With a parent 200 wide at x = 0, anchors 0 and 1, a centred pivot and sizeDelta -20, w is 180
  // and x is 100 - 90 = 10.
  float w = ax1 - ax0 + sizeDelta.x, h = ay1 - ay0 + sizeDelta.y;
  float refX = Lerp(ax0, ax1, pivot.x) + anchoredPosition.x;
  float refY = Lerp(ay0, ay1, pivot.y) + anchoredPosition.y;
  return {refX - pivot.x * w, refY - pivot.y * h, w, h};
}

}  // namespace engine
