// Places UI objects on the screen: one top-down walk in drawing order, shared by hit testing
// and the renderer.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/ui/rect_layout.h"

namespace engine {

class Object;
class Runtime;

// What the system draws over the screen's edges (an ad banner), in layout units; layouts that
// ask to keep clear of it (RectLayout::safeArea) are placed inside it.
struct ScreenInsets {
  float top = 0, bottom = 0;
  friend bool operator==(const ScreenInsets&, const ScreenInsets&) = default;
};

struct UiPlacement {
  ScreenRect rect;   // on screen, scale applied
  Vec2 scale{1, 1};  // accumulated scale, for text size and borders
};

// The lists a walk reuses (the runtime's UiEvents keeps one), so that a walk allocates nothing
// once they have grown.
struct UiWalkScratch {
  std::vector<Object*> objects;
  std::vector<std::pair<int, Object*>> roots;
  bool inUse = false;  // a walk from inside a walk lists into its own
};

// Visits every UI object that is active in the hierarchy, in drawing order: UI roots by sort
// order, then each tree parent first and siblings in order (later ones draw over earlier).
// The safe area is the runtime's (UiEvents::SafeInsets).
void VisitUi(Runtime& runtime, Vec2 screenSize,
             const std::function<void(Object&, const UiPlacement&)>& visit);

// Where one object is on screen; false when it is not under a UI root.
bool PlaceOnScreen(const Object& object, Vec2 screenSize, UiPlacement& out);

}  // namespace engine
