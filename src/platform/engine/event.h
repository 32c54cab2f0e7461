// Ordered multicast lists of callbacks.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/engine/callback.h"

namespace engine {

// Runs its callbacks in subscription order. Main thread only.
class Event {
 public:
  void Subscribe(Callback cb) { list_.push_back(std::move(cb)); }
  // Removes the last entry equal to cb; unsubscribing what was never subscribed does nothing.
  void Unsubscribe(const Callback& cb) {
    for (size_t i = list_.size(); i-- > 0;) {
      if (list_[i] == cb) {
        list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
  }
  // Invokes a snapshot, so callbacks may (un)subscribe while it runs.
  void Invoke() const {
    if (list_.empty()) return;
    if (list_.size() == 1) {
      Callback only = list_[0];
      only();
      return;
    }
    std::vector<Callback> snapshot = list_;
    for (const Callback& cb : snapshot)
      cb();
  }
  size_t Count() const { return list_.size(); }
  bool Empty() const { return list_.empty(); }
  void Clear() { list_.clear(); }

 private:
  std::vector<Callback> list_;
};

// An event whose list is immutable and replaced whole by compare-and-swap, so subscribing and
// unsubscribing are atomic even when another thread does the same.
class AtomicEvent {
 public:
  using List = std::vector<Callback>;

  AtomicEvent() : list_(std::make_shared<const List>()) {}
  void Subscribe(const Callback& cb) {
    Replace([&](List& l) { l.push_back(cb); });
  }
  void Unsubscribe(const Callback& cb) {
    Replace([&](List& l) {
      for (size_t i = l.size(); i-- > 0;) {
        if (l[i] == cb) {
          l.erase(l.begin() + static_cast<std::ptrdiff_t>(i));
          return;
        }
      }
    });
  }
  void Invoke() const {
    std::shared_ptr<const List> snapshot = Load();
    for (const Callback& cb : *snapshot)
      cb();
  }
  size_t Count() const { return Load()->size(); }
  bool Empty() const { return Count() == 0; }
  void Clear() {
    Replace([](List& l) { l.clear(); });
  }

 private:
  template <class Edit>
  void Replace(Edit edit) {
    std::shared_ptr<const List> seen = Load();
    for (;;) {
      auto next = std::make_shared<List>(*seen);
      edit(*next);
      if (CompareExchange(seen, std::move(next))) return;
    }
  }
  // The list pointer is swapped under a small lock rather than through
  // std::atomic<std::shared_ptr>: that one (also a lock inside, in libstdc++ 12) releases its
  // lock bit with relaxed order after a load, which ThreadSanitizer reports as a race.
  std::shared_ptr<const List> Load() const {
    std::lock_guard lock(mutex_);
    return list_;
  }
  // Installs `next` if the list is still `seen`; otherwise sets `seen` to the current list.
  bool CompareExchange(std::shared_ptr<const List>& seen, std::shared_ptr<const List> next) {
    std::lock_guard lock(mutex_);
    if (list_ != seen) {
      seen = list_;
      return false;
    }
    list_.swap(next);  // the old list is freed by `next` after the lock is released
    return true;
  }
  mutable std::mutex mutex_;
  std::shared_ptr<const List> list_;
};

}  // namespace engine
