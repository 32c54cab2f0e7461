/*
 * Each co_await of a wait type stores its kind and its deadline or frame in the promise, then
 * suspends; whoever resumes the routine must check them.
 */
#include "platform/engine/routine.h"

#include <exception>

#include "platform/engine/log.h"
#include "platform/engine/runtime.h"

namespace engine {
namespace {
const FrameTime& Now() {
  static const FrameTime kNone{};
  Runtime* rt = Runtime::Current();
  return rt ? rt->Time() : kNone;
}
}  // namespace

// Swallowing the exception keeps it from reaching the code that resumed the routine.
void Routine::promise_type::unhandled_exception() {
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    Log::Exception(e);
  } catch (...) {
    Log::Error("a routine ended with an unknown exception");
  }
}

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
  wait = WaitKind::GameTime;
  // The deadline is absolute: waiting 0.5 at time 10 stores 10.5.
  until = Now().time + w.seconds;
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitRealSeconds w) {
  wait = WaitKind::RealTime;
  until = Now().unscaledTime + w.seconds;
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitFrame) {
  wait = WaitKind::Frame;
  afterFrame = Now().frameCount;
  return {};
}

}  // namespace engine
