// Routines: C++20 coroutines hosted by a component, resumed by the frame loop.
//
//   Routine Blink(Ref<Object> target) {       // take arguments by value, never capture
//     co_await WaitSeconds{0.5};
//     if (target) target->SetActive(false);
//   }
//   host->RunRoutine(Blink(obj));
#pragma once

#include <coroutine>
#include <cstdint>
#include <utility>

namespace engine {

struct WaitSeconds {  // game time
  double seconds;
};
struct WaitRealSeconds {  // unscaled real time
  double seconds;
};
struct WaitFrame {};  // resume in the next frame

class Routine {
 public:
  enum class WaitKind { None, GameTime, RealTime, Frame };

  struct promise_type {
    WaitKind wait = WaitKind::None;
    double until = 0;         // time at which the wait is over
    uint64_t afterFrame = 0;  // for WaitFrame: resume in a frame after this one

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }  // not started until run
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();  // logs and ends the routine

    std::suspend_always await_transform(WaitSeconds w);
    std::suspend_always await_transform(WaitRealSeconds w);
    std::suspend_always await_transform(WaitFrame);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool Valid() const { return static_cast<bool>(handle_); }
  Handle Release() { return std::exchange(handle_, {}); }  // the scheduler takes ownership

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

}  // namespace engine
