/*
 * Advances simulated time, picks the events that have come due and carries out the steps they
 * produce. Tick selects and fires one event under the simulator's mutex, then releases it while
 * RunSteps passes notifications to the DeliveryThread and runs main-thread steps itself. The
 * DeliveryThread has a mutex of its own and counts batches with posted_ and done_, which is how
 * the ticking thread knows that its batch is finished.
 */
#include "platform/services/network_simulator.h"

#ifndef __EMSCRIPTEN__
#include <pthread.h>
#endif

#include <cmath>
#include <exception>
#include <utility>

#include "platform/engine/log.h"

namespace services::detail {
namespace {

// An event counts as due when simulated time is within this of its due time, so that sums of
// frame steps (60 x 1/60 s) reach a due time of 1 s.
constexpr double kDueTolerance = 1e-6;

}  // namespace

// --- DeliveryThread ----------------------------------------------------------------------------

#ifdef __EMSCRIPTEN__
constexpr bool kOwnThread = false;
#else
constexpr bool kOwnThread = true;
#endif

DeliveryThread::DeliveryThread(std::string name) : name_(std::move(name)) {
  if (!kOwnThread) {
    id_ = std::this_thread::get_id();
    return;
  }
  thread_ = std::thread([this] { Run(); });
  id_ = thread_.get_id();
}

// Without a thread of its own, the delivery id equals the caller's id and would match all the
// time, so the delivering_ flag answers instead.
bool DeliveryThread::IsCurrent() const {
  return kOwnThread ? std::this_thread::get_id() == id_ : delivering_;
}

DeliveryThread::~DeliveryThread() {
  Stop();
}

void DeliveryThread::Stop() {
  {
    // Setting the flag under the mutex keeps a waiter from testing its condition just before the
    // change and then sleeping through the wake-up. A repeated Stop is harmless: the thread is no
    // longer joinable.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) {
    if (IsCurrent()) {
      thread_.detach();  // cannot join itself; it leaves its loop on return
    } else {
      thread_.join();
    }
  }
}

void DeliveryThread::RunAndWait(std::vector<std::function<void()>> batch) {
  if (batch.empty()) return;
  if (IsCurrent()) {
    engine::Log::Error(name_ + ": RunAndWait called on the network thread itself; dropped");
    return;
  }
  std::unique_lock lock(mutex_);
  if (stopping_) return;
  if (!kOwnThread) {
    lock.unlock();
    delivering_ = true;
    Deliver(batch);
    delivering_ = false;
    return;
  }
  // work_ has room for one batch, so callers must take turns; Tick's ticking_ guard sees to that.
  // The first batch gets ticket 1, and the wait below ends when Run sets done_ to 1. A Stop ends
  // the wait too.
  work_ = std::move(batch);
  const uint64_t ticket = ++posted_;
  wake_.notify_all();
  wake_.wait(lock, [&] { return done_ >= ticket || stopping_; });
}

void DeliveryThread::Deliver(std::vector<std::function<void()>>& work) {
  for (auto& item : work) {
    try {
      item();
    } catch (const std::exception& ex) {
      engine::Log::Exception(ex);
    } catch (...) {
      engine::Log::Error(name_ + ": a notification threw a non-standard exception");
    }
  }
  work.clear();  // destroy captured state on this thread, before reporting done
}

void DeliveryThread::Run() {
#ifndef __EMSCRIPTEN__
  // Linux limits a thread name to 16 bytes with its terminator and refuses a longer one outright,
  // hence the cut to 15 characters.
  pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
#endif
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || done_ != posted_; });
    // Tested before stopping_, so a batch already handed over is still delivered when Stop arrives
    // before the thread picks it up.
    if (done_ != posted_) {
      std::vector<std::function<void()>> work = std::move(work_);
      work_.clear();
      const uint64_t ticket = posted_;
      // The mutex is free during delivery, so a notification can reach Stop or RunAndWait on this
      // object without deadlocking.
      lock.unlock();
      Deliver(work);
      lock.lock();
      done_ = ticket;
      wake_.notify_all();
      continue;
    }
    if (stopping_) return;
  }
}

// --- NetworkSimulator --------------------------------------------------------------------------

NetworkSimulator::NetworkSimulator(std::string threadName)
    : name_(threadName), thread_(std::move(threadName)) {}

NetworkSimulator::~NetworkSimulator() {
  Stop();
}

void NetworkSimulator::Stop() {
  thread_.Stop();
  std::vector<Event> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(events_);
  }
  // dropped is destroyed here, without the lock: captured handles may go with it.
}

// NaN and infinite delays also count as 0, which keeps due times comparable in Tick's search. Ids
// rise by one per call, and Tick relies on that both for ties and for its limit.
uint64_t NetworkSimulator::Schedule(double delaySeconds, Fire fire) {
  if (!std::isfinite(delaySeconds) || delaySeconds < 0) delaySeconds = 0;
  const uint64_t id = nextId_++;
  events_.push_back({id, now_ + delaySeconds, std::move(fire)});
  return id;
}

bool NetworkSimulator::Cancel(uint64_t id) {
  for (auto it = events_.begin(); it != events_.end(); ++it) {
    if (it->id == id) {
      events_.erase(it);
      return true;
    }
  }
  return false;
}

bool NetworkSimulator::Reschedule(uint64_t id, double delaySeconds) {
  if (!std::isfinite(delaySeconds) || delaySeconds < 0) delaySeconds = 0;
  for (Event& e : events_) {
    if (e.id == id) {
      e.due = now_ + delaySeconds;
      return true;
    }
  }
  return false;
}

std::optional<double> NetworkSimulator::DueOf(uint64_t id) const {
  for (const Event& e : events_) {
    if (e.id == id) return e.due;
  }
  return std::nullopt;
}

void NetworkSimulator::Tick(double seconds, const std::function<void()>& afterEvents) {
  if (OnNetworkThread()) {
    engine::Log::Error(name_ + ": Tick called on the network thread; ignored");
    return;
  }
  if (ticking_.exchange(true)) {
    engine::Log::Error(name_ + ": Tick called while a Tick runs; ignored");
    return;
  }
  uint64_t limit = 0;
  {
    std::lock_guard lock(mutex_);
    if (std::isfinite(seconds) && seconds > 0) now_ += seconds;
    // Ids at or above this belong to events scheduled during this Tick. With nextId_ at 5, a
    // listener's zero-delay event gets id 5 and waits, so events that schedule each other cannot
    // keep the loop going forever.
    limit = nextId_;
  }
  for (;;) {
    Steps steps;
    Fire fire;
    {
      // The search starts afresh on each pass, because the steps of the previous event ran without
      // the mutex and may have cancelled or moved others. Of events 3 and 4, both due at 1.0,
      // event 3 goes first.
      std::lock_guard lock(mutex_);
      auto next = events_.end();
      for (auto it = events_.begin(); it != events_.end(); ++it) {
        if (it->id >= limit || it->due > now_ + kDueTolerance) continue;
        if (next == events_.end() || it->due < next->due ||
            (it->due == next->due && it->id < next->id)) {
          next = it;
        }
      }
      if (next == events_.end()) break;
      // Taken out of the list before the call: fire may Schedule, and the push_back could move the
      // events and leave next dangling.
      fire = std::move(next->fire);
      events_.erase(next);
      fire(steps);
    }
    // Releases what the event captured while the mutex is not held, and before its steps run.
    fire = nullptr;
    RunSteps(steps);
  }
  if (afterEvents) {
    std::lock_guard lock(mutex_);
    afterEvents();
  }
  ticking_.store(false);
}

// Groups neighbouring network steps without changing the order. Two network steps, a main-thread
// step and a network step become a batch of two, the main-thread step, then a batch of one.
void NetworkSimulator::RunSteps(Steps& steps) {
  std::vector<std::function<void()>> batch;
  for (Step& step : steps) {
    if (!step.mainThread) {
      batch.push_back(std::move(step.run));
      continue;
    }
    if (!batch.empty()) thread_.RunAndWait(std::move(batch));
    // A moved-from vector has no guaranteed content, so it is emptied before it collects the next
    // batch.
    batch.clear();
    if (step.run) step.run();
  }
  if (!batch.empty()) thread_.RunAndWait(std::move(batch));
}

}  // namespace services::detail
