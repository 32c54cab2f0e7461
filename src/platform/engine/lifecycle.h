// The one place that owns the order of component hooks. See lifecycle.cpp.
#pragma once

namespace engine {

class Object;
class Component;

struct Lifecycle {
  // The object has just become active in the hierarchy: creation (first time) and enable
  // hooks, per object in sibling order, parent before children, components in their order.
  static void Activate(Object& object);
  // The object has just stopped being active in the hierarchy: disable hooks, parent first;
  // routines hosted by the disabled components stop.
  static void Deactivate(Object& object);
  // A component added to an object that is active in the hierarchy.
  static void ActivateComponent(Component& component);
  // Disable (when enabled) then destroying (when created) hooks of a component that goes.
  static void RetireComponent(Component& component);
  // Retires every component of the subtree, parent first, and ends every lifetime in it.
  static void RetireTree(Object& object);
};

}  // namespace engine
