// Internal machinery of the simulated advertising networks: simulated time, the events that fall
// due on it, and the network thread that delivers notifications.
//
// A network keeps its state under Mutex() and schedules events on simulated time. Tick (main
// thread, once per frame) advances the time and fires, one at a time in order of due time (then
// of scheduling), every event that was scheduled before this Tick began and is due. Firing runs
// under the mutex, changes the network's state and appends steps: network steps (notifications)
// and main-thread steps (focus changes). The steps then run in order without the mutex: each run
// of consecutive network steps is handed to the network thread and Tick waits until the thread
// has delivered them; main-thread steps run on the ticking thread itself. So a notification
// arrives on the network thread, at a frame that depends only on the simulated time, and before
// Tick returns. Events scheduled while a Tick runs (by listeners, say) fall due at a later Tick
// at the earliest.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace services::detail {

// A thread that runs batches of work handed to it and reports when a batch is done. In the
// browser build, which has no threads, a batch runs at once on the caller's thread instead:
// the order of deliveries is the same, since the caller waits for each batch either way.
class DeliveryThread {
 public:
  explicit DeliveryThread(std::string name);
  ~DeliveryThread();  // stops and joins
  DeliveryThread(const DeliveryThread&) = delete;
  DeliveryThread& operator=(const DeliveryThread&) = delete;

  // Runs the batch on the thread and returns when it has run. Must not be called on the thread
  // itself. After Stop it does nothing.
  void RunAndWait(std::vector<std::function<void()>> batch);
  void Stop();
  std::thread::id Id() const { return id_; }
  bool IsCurrent() const;  // on the delivery thread (in the browser build: inside a batch)

 private:
  void Run();
  void Deliver(std::vector<std::function<void()>>& work);  // runs and clears it

  std::string name_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::function<void()>> work_;
  uint64_t posted_ = 0;
  uint64_t done_ = 0;
  bool stopping_ = false;
  bool delivering_ = false;  // the browser build: a batch is running
  std::thread::id id_;
  std::thread thread_;  // last: starts once the rest is built
};

class NetworkSimulator {
 public:
  struct Step {
    bool mainThread = false;
    std::function<void()> run;
  };
  using Steps = std::vector<Step>;
  using Fire = std::function<void(Steps&)>;  // runs under Mutex() on the ticking thread

  explicit NetworkSimulator(std::string threadName);
  ~NetworkSimulator();
  void Stop();  // joins the network thread; pending events never fire

  std::mutex& Mutex() const { return mutex_; }

  // --- With Mutex() held -----------------------------------------------------------------------
  double Now() const { return now_; }
  // Schedules fire at Now() + delay (a negative delay counts as 0). Returns the event's id
  // (never 0).
  uint64_t Schedule(double delaySeconds, Fire fire);
  bool Cancel(uint64_t id);
  // Moves an event to Now() + delay; it keeps its place among events due at the same moment.
  bool Reschedule(uint64_t id, double delaySeconds);
  std::optional<double> DueOf(uint64_t id) const;

  // --- Main thread, Mutex() not held -----------------------------------------------------------
  // Advances simulated time by seconds (ignored unless finite and > 0) and fires what is due.
  // afterEvents, if given, runs under Mutex() once the due events have fired.
  void Tick(double seconds, const std::function<void()>& afterEvents = {});

  std::thread::id ThreadId() const { return thread_.Id(); }
  bool OnNetworkThread() const { return thread_.IsCurrent(); }

 private:
  struct Event {
    uint64_t id;
    double due;
    Fire fire;
  };
  void RunSteps(Steps& steps);

  mutable std::mutex mutex_;
  double now_ = 0;
  uint64_t nextId_ = 1;
  std::vector<Event> events_;
  std::atomic<bool> ticking_{false};
  std::string name_;
  DeliveryThread thread_;
};

}  // namespace services::detail
