// What a pointer handler receives.
#pragma once

#include "platform/engine/math.h"

namespace engine {

class Object;

struct PointerEvent {
  Vec2 position;             // screen pixels, origin top-left
  Object* target = nullptr;  // the object the event was routed to
};

}  // namespace engine
