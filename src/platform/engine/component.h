// Components: behaviour hosted on objects and called by the runtime at fixed moments.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/engine/object.h"
#include "platform/engine/pointer_event.h"
#include "platform/engine/routine.h"
#include "platform/engine/tracked.h"

namespace engine {

struct TypeInfo;
struct Contact;

// Base of every component. The runtime owns the order of the hooks (lifecycle.cpp):
// creation when the object is first active in the hierarchy, enable after creation and at
// every activation, first-frame once before the first per-frame call, disable at every
// deactivation and before destruction, destroying when the destruction completes.
class Component : public Tracked {
 public:
  Component() = default;
  ~Component() override;

  Object& Owner() const { return *owner_; }  // the object this component sits on
  Runtime& Rt() const { return owner_->Rt(); }
  const TypeInfo* Type() const { return type_; }  // registered type, or nullptr
  bool IsCreated() const { return created_; }     // creation hook has run
  bool IsEnabled() const { return enabled_; }     // between enable and disable hooks
  bool IsDestroyPending() const { return destroyPending_; }

  // Starts a routine hosted by this component; it runs to its first wait at once. It stops
  // without running further when this component's object is deactivated or destroyed.
  void RunRoutine(Routine routine);
  void StopRoutines();  // every routine hosted here
  // Calls the registered parameterless method `method` after `delaySeconds` of game time.
  void CallLater(std::string_view method, double delaySeconds);
  void CancelCalls(std::string_view method);  // every pending call of that method
  bool IsCallPending(std::string_view method) const;

  // Pointer events routed by the UI event system. A component that answers them returns
  // true from HandlesPointer so routing stops at its object.
  virtual bool HandlesPointer() const { return false; }
  virtual void OnPointerEnter(const PointerEvent&) {}
  virtual void OnPointerLeave(const PointerEvent&) {}
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnPointerClick(const PointerEvent&) {}

  // The one way to meet a missing store or service: the component checks what it needs once,
  // where it attaches (its creation hook), with this. True when `service` is there; otherwise
  // the lack is logged as an error with what follows (`otherwise`), and the caller keeps the
  // component inert. Past that check its presence is an invariant (asserted in debug builds).
  bool Needs(const void* service, std::string_view what,
             std::string_view otherwise = "it stays inert") const;

  // Physics reports a body's first contact through this.
  void NotifyFirstContact(const Contact& contact) { OnFirstContact(contact); }

 protected:
  virtual void OnCreate() {}
  virtual void OnEnabled() {}
  virtual void OnFirstFrame() {}
  virtual void OnFrame() {}
  virtual void OnDisabled() {}
  virtual void OnDestroying() {}
  virtual void OnFocusChanged(bool /*hasFocus*/) {}
  virtual void OnPauseChanged(bool /*paused*/) {}
  virtual void OnFirstContact(const Contact&) {}

 private:
  friend class Object;
  friend class Runtime;
  friend struct Lifecycle;
  friend class Blueprint;

  Object* owner_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool created_ = false;
  bool enabled_ = false;
  bool started_ = false;
  bool destroyPending_ = false;
  static constexpr size_t kNoFrameIndex = static_cast<size_t>(-1);
  size_t frameIndex_ = kNoFrameIndex;  // slot in the runtime's per-frame list
};

// Collision report for OnFirstContact, filled by the physics of the voxel world.
struct Contact {
  Object* other = nullptr;  // the other body's object, or nullptr for the voxel terrain
  Vec3 point;
  Vec3 normal;
};

}  // namespace engine
