// A part of a persistent manager that lower folders use without knowing the manager: the
// manager says which of its parts is the live one, and the reference reads empty once the
// manager's component is destroyed, as a weak reference does.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/tracked.h"

template <class Part>
class HeldPart {
 public:
  // The live part, or null while no manager holds one.
  static Part* Get() { return holder_ ? part_ : nullptr; }
  // `part` is a base of `holder`, which is destroyed no earlier than the part.
  static void Hold(engine::Component& holder, Part& part) {
    holder_.Reset(&holder);
    part_ = &part;
  }

 private:
  static inline engine::Ref<engine::Component> holder_;
  static inline Part* part_ = nullptr;
};
