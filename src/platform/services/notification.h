// A notification of an advertising network: an ordered list of listeners, each a std::function,
// run in the order they were added when the network raises the notification. The simulated
// networks raise their notifications on their own network thread; listeners must therefore do
// only thread-safe work there and post anything for the game to the main-thread dispatcher.
//
// Adding and removing listeners is safe from any thread, also from inside a listener. A raise
// runs the listeners that were attached when it began. A listener that throws is logged and the
// others still run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/engine/log.h"

namespace services {

template <typename... Args>
class Notification {
 public:
  using Listener = std::function<void(Args...)>;
  using ListenerId = uint64_t;  // 0 is never a valid id

  Notification() = default;
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  // Attaches a listener at the end of the list; the same function may be attached many times.
  // Returns its id, or 0 (and attaches nothing) for an empty function.
  ListenerId Add(Listener listener) {
    if (!listener) return 0;
    std::lock_guard lock(mutex_);
    const ListenerId id = nextId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
  }

  // Detaches the listener with that id; false when there is none.
  bool Remove(ListenerId id) {
    std::lock_guard lock(mutex_);
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
      if (it->first == id) {
        listeners_.erase(it);
        return true;
      }
    }
    return false;
  }

  size_t Count() const {
    std::lock_guard lock(mutex_);
    return listeners_.size();
  }

 protected:
  void RaiseImpl(const Args&... args) const {
    std::vector<std::pair<ListenerId, Listener>> copy;
    {
      std::lock_guard lock(mutex_);
      copy = listeners_;
    }
    for (auto& entry : copy) {
      try {
        entry.second(args...);
      } catch (const std::exception& ex) {
        engine::Log::Exception(ex);
      } catch (...) {
        engine::Log::Error("advertising notification: a listener threw a non-standard exception");
      }
    }
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<ListenerId, Listener>> listeners_;
  ListenerId nextId_ = 1;
};

// The side that raises: owned by a network, handed out to listeners as a Notification&.
template <typename... Args>
class NotificationSource final : public Notification<Args...> {
 public:
  void Raise(const Args&... args) const { this->RaiseImpl(args...); }
};

}  // namespace services
