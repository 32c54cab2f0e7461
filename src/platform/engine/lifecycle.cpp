// Hook order, in one place:
//   creation   when the object is first active in the hierarchy (at once when a component is
//              added to an active object), then enable;
//   enable     after creation and at every later activation;
//   first frame  once, in the frame stage after the component was enabled, before its first
//              per-frame call (runtime.cpp);
//   disable    at every deactivation and before destruction; the component's routines stop;
//   destroying when the destruction completes at the end of the frame.
// Activation walks parent before children, components in the order they were added; hooks
// may change the tree, so each walk works on snapshots and re-checks before every call.
#include "platform/engine/lifecycle.h"

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/runtime.h"

namespace engine {
namespace {

std::vector<Component*> Snapshot(const Object& object) {
  std::vector<Component*> list;
  list.reserve(object.Components().size());
  for (const auto& c : object.Components())
    list.push_back(c.get());
  return list;
}

bool StillOn(const Object& object, const Component* c) {
  for (const auto& own : object.Components()) {
    if (own.get() == c) return true;
  }
  return false;
}

}  // namespace

void Lifecycle::ActivateComponent(Component& c) {
  Object& o = c.Owner();
  Runtime& rt = o.Rt();
  if (!c.created_) {
    c.created_ = true;
    c.frameIndex_ = rt.frameList_.size();
    rt.frameList_.push_back(&c);
    c.OnCreate();
  }
  if (c.Alive() && !c.enabled_ && StillOn(o, &c) && o.ActiveInHierarchy()) {
    c.enabled_ = true;
    c.OnEnabled();
  }
}

void Lifecycle::Activate(Object& object) {
  for (Component* c : Snapshot(object)) {
    if (!object.ActiveInHierarchy()) return;  // a hook switched it off again
    if (c->Alive() && StillOn(object, c)) ActivateComponent(*c);
  }
  for (Object* child : object.ChildList()) {
    if (!object.ActiveInHierarchy()) return;
    if (child->Alive() && child->Parent() == &object && child->IsActive()) Activate(*child);
  }
}

void Lifecycle::Deactivate(Object& object) {
  Runtime& rt = object.Rt();
  for (Component* c : Snapshot(object)) {
    if (c->Alive() && c->enabled_) {
      c->enabled_ = false;
      rt.StopRoutinesOf(*c);
      c->OnDisabled();
    }
  }
  for (Object* child : object.ChildList()) {
    if (child->Alive() && child->Parent() == &object && child->IsActive()) Deactivate(*child);
  }
}

void Lifecycle::RetireComponent(Component& c) {
  Runtime& rt = c.Owner().Rt();
  if (c.enabled_) {
    c.enabled_ = false;
    rt.StopRoutinesOf(c);
    c.OnDisabled();
  }
  if (c.created_) {
    c.created_ = false;
    c.OnDestroying();
  }
  rt.StopRoutinesOf(c);
  if (c.frameIndex_ != Component::kNoFrameIndex && c.frameIndex_ < rt.frameList_.size() &&
      rt.frameList_[c.frameIndex_] == &c) {
    rt.frameList_[c.frameIndex_] = nullptr;
    rt.frameListHoles_ = true;
  }
  c.frameIndex_ = Component::kNoFrameIndex;
  c.EndLife();
}

void Lifecycle::RetireTree(Object& object) {
  for (Component* c : Snapshot(object)) {
    if (c->Alive()) RetireComponent(*c);
  }
  for (Object* child : object.ChildList())
    RetireTree(*child);
  object.EndLife();
}

}  // namespace engine
