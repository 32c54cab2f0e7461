// Marks the root of a UI tree that fills the screen; trees draw by sort order.
#pragma once

#include "platform/engine/component.h"

namespace engine {

class UiRoot : public Component {
 public:
  int sortOrder = 0;  // higher draws over lower
};

}  // namespace engine
