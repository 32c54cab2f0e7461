// Delayed actions and a range test. A delayed action is a routine: it runs only once started
// on a host component, and it is dropped without acting when the host's object is deactivated
// or destroyed before the wait ends.
#pragma once

#include "platform/engine/callback.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"
#include "platform/engine/tracked.h"

class Utils {
 public:
  // Starts DelayActive(obj, active, amount) with `mono` as its host.
  static void SetActiveDelay(engine::Object* obj, engine::Component* mono, bool active,
                             float amount);
  // After `amount` seconds of game time, sets the active state of `go` (if it still exists).
  static engine::Routine DelayActive(engine::Ref<engine::Object> go, bool active, float amount);
  // After `delay` seconds of game time, calls `action`; an empty action is logged as an error.
  static engine::Routine delayCoroutine(engine::Callback action, float delay);
  // The same on real time, whatever the game's time scale.
  static engine::Routine delayCoroutineRealtime(engine::Callback action, float delay);
  // `param` lies between `a` and `b` inclusive, in either order; false when any is NaN.
  static bool isBeetween(float param, float a, float b);
};
