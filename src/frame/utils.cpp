/*
 * Waits inside routines, then switches an object or calls an action, and tests ranges.
 * SetActiveDelay starts its routine itself; the other delays are returned for the caller to run.
 */
#include "frame/utils.h"

#include "platform/engine/log.h"

namespace {

void Run(const engine::Callback& action) {
  if (!action) {
    engine::Log::Error("a delayed action ended without an action to call");
    return;
  }
  action();
}

}  // namespace

void Utils::SetActiveDelay(engine::Object* obj, engine::Component* mono, bool active,
                           float amount) {
  if (!mono) {
    engine::Log::Error("SetActiveDelay needs a host component");
    return;
  }
  mono->RunRoutine(DelayActive(obj, active, amount));
}

// Holding a tracked reference rather than a raw pointer lets the routine notice that the object
// was destroyed during the wait.
engine::Routine Utils::DelayActive(engine::Ref<engine::Object> go, bool active, float amount) {
  co_await engine::WaitSeconds{amount};
  if (engine::Object* target = go.Get()) target->SetActive(active);
}

engine::Routine Utils::delayCoroutine(engine::Callback action, float delay) {
  co_await engine::WaitSeconds{delay};
  Run(action);
}

engine::Routine Utils::delayCoroutineRealtime(engine::Callback action, float delay) {
  co_await engine::WaitRealSeconds{delay};
  Run(action);
}

// The two halves cover both orders of the bounds: for (3, 5, 1) the first holds, for (3, 1, 5) the
// second.
bool Utils::isBeetween(float param, float a, float b) {
  // Every comparison with a NaN is false, so a NaN anywhere gives false.
  return (param <= a && param >= b) || (param >= a && param <= b);
}
