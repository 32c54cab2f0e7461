// The main-thread dispatcher: a thread-safe queue of callbacks that run on the main thread.
//
// Any thread may Post a callback; the frame loop calls Drain() once per frame on the main thread
// (step 2 of the frame order). A drain runs the callbacks that were posted
// before it began, in the order they were posted. A callback posted while a drain runs (by
// another thread, or by one of the callbacks themselves) waits for the next drain. Post never
// runs the callback itself, so a callback never runs inside the code that posted it.
//
// Game code depends on the MainThreadDispatcher interface (posting only); the composition root
// owns the MainThreadQueue and drains it.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace services {

class MainThreadDispatcher {
 public:
  using Callback = std::function<void()>;
  virtual ~MainThreadDispatcher() = default;
  // Safe from any thread. An empty callback is ignored.
  virtual void Post(Callback callback) = 0;
};

class MainThreadQueue final : public MainThreadDispatcher {
 public:
  MainThreadQueue();
  ~MainThreadQueue() override;  // callbacks still queued are dropped without running
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;

  void Post(Callback callback) override;

  // Main thread only. Runs the callbacks posted before this call began, in post order, and
  // returns how many ran. A callback that throws is logged (engine log, exception level) and
  // the drain goes on with the next one. A Drain called from inside a callback does nothing and
  // returns 0.
  size_t Drain();

  // Number of callbacks waiting for a drain (any thread; a snapshot).
  size_t Pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Callback> pending_;  // guarded by mutex_
  std::vector<Callback> running_;  // main thread only; reused to keep its capacity
  std::atomic<bool> draining_{false};
};

}  // namespace services
