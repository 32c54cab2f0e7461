// A parameterless action, optionally bound to an object and method so that it can be compared
// (and so unsubscribed) and skipped once its target is destroyed.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/engine/tracked.h"

namespace engine {

class Callback;

// Anything callable without arguments, other than a Callback itself.
template <class F>
concept PlainAction = std::is_invocable_r_v<void, F&> && !std::is_same_v<std::decay_t<F>, Callback>;

class Callback {
 public:
  Callback() = default;
  // Plain actions convert, lambdas included (through std::function a lambda would need two
  // implicit conversions, which C++ does not make).
  template <PlainAction F>
  Callback(F fn) : fn_(std::move(fn)) {}  // NOLINT: implicit on purpose

  // Binds a member function; equal to any other binding of the same target and method.
  // NOTE: when T is tracked, the call is skipped once the target has been destroyed.
  template <auto Method, class T>
  static Callback Bind(T* target) {
    Callback c;
    c.target_ = target;
    c.thunk_ = [](void* t) { (static_cast<T*>(t)->*Method)(); };
    if constexpr (std::is_base_of_v<Tracked, T>) {
      c.life_ = target->Watch();
      c.tracked_ = true;
    }
    return c;
  }

  void operator()() const {
    if (thunk_) {
      if (!tracked_ || !life_.expired()) thunk_(target_);
    } else if (fn_) {
      fn_();
    }
  }
  explicit operator bool() const { return thunk_ != nullptr || static_cast<bool>(fn_); }
  // Bound callbacks compare by target and method; plain actions never compare equal.
  bool operator==(const Callback& o) const {
    return thunk_ != nullptr && thunk_ == o.thunk_ && target_ == o.target_;
  }

 private:
  void* target_ = nullptr;
  void (*thunk_)(void*) = nullptr;
  std::weak_ptr<char> life_;
  bool tracked_ = false;
  std::function<void()> fn_;
};

}  // namespace engine
