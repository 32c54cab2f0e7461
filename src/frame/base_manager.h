// A manager that owns a container object under which it creates what it manages.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/tracked.h"

class BaseManager : public engine::Component {
 public:
  engine::Ref<engine::Object> Group;  // container of the managed objects; defaults to own object

  // Detaches every child of the manager's own object (last to first) and destroys it; the
  // object has no children as soon as this returns.
  void ClearAllChilds();

 protected:
  void OnCreate() override;
};
