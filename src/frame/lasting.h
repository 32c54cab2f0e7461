// Kept references that must not hand out something on its way out: a destruction completes
// only at the end of the frame, and until then the target still reads as alive.
#pragma once

#include <type_traits>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/tracked.h"

// True when the object or one of its ancestors is waiting to be destroyed.
inline bool IsLeaving(const engine::Object& object) {
  for (const engine::Object* o = &object; o; o = o->Parent()) {
    if (o->IsDestroyPending()) return true;
  }
  return false;
}

// The target, or nullptr when it is destroyed or will be at the end of this frame.
template <class T>
T* Lasting(const engine::Ref<T>& ref) {
  T* target = ref.Get();
  if (!target) return nullptr;
  if constexpr (std::is_base_of_v<engine::Component, T>) {
    if (target->IsDestroyPending() || IsLeaving(target->Owner())) return nullptr;
  } else {
    if (IsLeaving(*target)) return nullptr;
  }
  return target;
}
