// Ordered multicast lists of callbacks.
#pragma once

#include <atomic>
#include <memory>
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
    std::shared_ptr<const List> snapshot = list_.load();
    for (const Callback& cb : *snapshot)
      cb();
  }
  size_t Count() const { return list_.load()->size(); }
  bool Empty() const { return Count() == 0; }
  void Clear() { list_.store(std::make_shared<const List>()); }

 private:
  template <class Edit>
  void Replace(Edit edit) {
    std::shared_ptr<const List> seen = list_.load();
    for (;;) {
      auto next = std::make_shared<List>(*seen);
      edit(*next);
      if (list_.compare_exchange_weak(seen, std::shared_ptr<const List>(std::move(next)))) return;
    }
  }
  std::atomic<std::shared_ptr<const List>> list_;
};

}  // namespace engine
