/*
 * Collects callbacks from any thread in one vector and runs them from another, swapping the two
 * under the lock. The callbacks themselves run with the lock released, so they may Post or call
 * Pending without deadlock.
 */
#include "platform/services/main_thread_queue.h"

#include <exception>
#include <utility>

#include "platform/engine/log.h"

namespace services {

MainThreadQueue::MainThreadQueue() = default;
MainThreadQueue::~MainThreadQueue() = default;

void MainThreadQueue::Post(Callback callback) {
  if (!callback) return;
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(callback));
}

size_t MainThreadQueue::Drain() {
  // A nested Drain must leave here, before the swap: the outer call is still iterating running_.
  if (draining_.exchange(true)) {
    engine::Log::Warning("MainThreadQueue: Drain called while draining; ignored");
    return 0;
  }
  {
    std::lock_guard lock(mutex_);
    running_.swap(pending_);  // pending_ takes running_'s empty buffer with its capacity
  }
  const size_t count = running_.size();
  for (Callback& callback : running_) {
    try {
      callback();
    } catch (const std::exception& ex) {
      engine::Log::Exception(ex);
    } catch (...) {
      engine::Log::Error("MainThreadQueue: a callback threw a non-standard exception");
    }
  }
  running_.clear();
  draining_.store(false);
  return count;
}

size_t MainThreadQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

}  // namespace services
