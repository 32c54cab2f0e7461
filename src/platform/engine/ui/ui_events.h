// Routes pointer input to UI objects: enter, leave, down, up and click go to the nearest
// object (the hit one or an ancestor) whose components answer pointer events.
#pragma once

#include "platform/engine/math.h"
#include "platform/engine/tracked.h"
#include "platform/engine/ui/ui_layout.h"

namespace engine {

class Object;
class Runtime;

class UiEvents {
 public:
  explicit UiEvents(Runtime& runtime) : runtime_(runtime) {}

  Vec2 ScreenSize() const { return screen_; }
  UiWalkScratch& WalkScratch() { return walk_; }  // for VisitUi only
  void SetScreenSize(Vec2 size) { screen_ = size; }
  // A screen narrower than kNarrowWidth layout units (a phone held upright): layouts take their
  // narrow values.
  static constexpr float kNarrowWidth = 900;
  bool Narrow() const { return screen_.x < kNarrowWidth; }
  // What the system draws over the screen's edges now (the front end or the composition root
  // keeps it up to date); layouts that ask keep clear of it.
  ScreenInsets SafeInsets() const { return safe_; }
  void SetSafeInsets(ScreenInsets insets) { safe_ = insets; }

  // Topmost object under the point with an image or label that takes pointers, or nullptr.
  Object* HitTest(Vec2 point) const;
  // The object (of `hit` and its ancestors) that answers pointer events, or nullptr.
  static Object* HandlerOf(Object* hit);

  void PointerMove(Vec2 point);
  void PointerDown(Vec2 point);
  void PointerUp(Vec2 point);
  // Down, up and click sent straight to the object's handler (the automation driver's click).
  // False when it is not active, or neither it nor an ancestor answers pointer events.
  bool Click(Object& target);
  bool PointerOverUi(Vec2 point) const { return HitTest(point) != nullptr; }

 private:
  Runtime& runtime_;
  Vec2 screen_{1280, 720};
  ScreenInsets safe_;
  Vec2 last_;
  Ref<Object> hovered_;
  Ref<Object> pressed_;
  UiWalkScratch walk_;
};

}  // namespace engine
