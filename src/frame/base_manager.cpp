/*
 * Gives a manager an empty object of its own and, when Group is unset, makes that object the
 * container.
 */
#include "frame/base_manager.h"

#include "platform/engine/runtime.h"

void BaseManager::OnCreate() {
  ClearAllChilds();
  if (!Group) Group.Reset(&Owner());
}

void BaseManager::ClearAllChilds() {
  engine::Object& own = Owner();
  // Counting down keeps the remaining indices valid while SetParent takes children away.
  for (size_t i = own.ChildCount(); i-- > 0;) {
    engine::Object* child = own.Child(i);
    child->SetParent(nullptr);
    Rt().Destroy(child);
  }
}
