/*
 * Ties a component to the runtime of its owner: routines and delayed calls are handed to the
 * runtime with this component as host, and later stopped or looked up by that host. The calls
 * reach the runtime through the owner, so none of them may be made before the component sits on an
 * object.
 */
#include "platform/engine/component.h"

#include "platform/engine/log.h"
#include "platform/engine/registry.h"
#include "platform/engine/runtime.h"

namespace engine {

Component::~Component() = default;

bool Component::Needs(const void* service, std::string_view what,
                      std::string_view otherwise) const {
  if (service) return true;
  const std::string type = type_ ? type_->name : std::string("component");
  Log::Error(type + " on '" + owner_->Name() + "': no " + std::string(what) + "; " +
             std::string(otherwise));
  return false;
}

void Component::RunRoutine(Routine routine) {
  Rt().StartRoutine(*this, std::move(routine));
}

void Component::StopRoutines() {
  Rt().StopRoutinesOf(*this);
}

void Component::CallLater(std::string_view method, double delaySeconds) {
  const MethodInfo* info = type_ ? type_->FindMethod(method) : nullptr;
  if (!info) {
    Log::Error("'" + Owner().Name() + "' has no registered method '" + std::string(method) + "'");
    return;
  }
  Runtime& rt = Rt();
  // The due time is absolute game time: a delay of 2.5 asked for at time 10 falls due at 12.5.
  rt.calls_.push_back(
      {this, Watch(), std::string(method), info, rt.Time().time + delaySeconds, false});
}

void Component::CancelCalls(std::string_view method) {
  for (auto& c : Rt().calls_) {
    // Cancelled entries are only marked, so nothing in the runtime's list moves; IsCallPending
    // skips the marked ones.
    if (c.host == this && c.method == method) c.dead = true;
  }
}

bool Component::IsCallPending(std::string_view method) const {
  for (const auto& c : Rt().calls_) {
    if (c.host == this && !c.dead && c.method == method) return true;
  }
  return false;
}

}  // namespace engine
