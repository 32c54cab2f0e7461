// Benchmarks of the platform services layer.
//
// BM_MainThreadQueue_CrossThread: another thread posts 10,000 callbacks while the main thread
// drains; per_callback is the time per callback posted and run (target: at most 1 us).
// BM_MainThreadQueue_SameThread: post 10,000 on the draining thread, then drain once.
// BM_PrimaryNetwork_TickDelivering: one Tick that fires a due load and hands its notification to
// the network thread and back (the cost of a frame in which something arrives).
// BM_AdSimulation_IdleTick: a Tick of both networks with nothing due (the cost of every frame).
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/engine/log.h"
#include "platform/services/ad_simulation.h"
#include "platform/services/main_thread_queue.h"

namespace {

constexpr int kCallbacks = 10000;

// A producer thread that posts a batch of callbacks each time it is asked to.
class Producer {
 public:
  explicit Producer(services::MainThreadQueue& queue, int* counter)
      : queue_(queue), counter_(counter), thread_([this] { Run(); }) {}
  ~Producer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void PostBatch() {
    {
      std::lock_guard lock(mutex_);
      ++requested_;
    }
    wake_.notify_all();
  }

 private:
  void Run() {
    uint64_t served = 0;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stop_ || requested_ != served; });
        if (stop_) return;
        ++served;
      }
      int* counter = counter_;
      for (int i = 0; i < kCallbacks; ++i)
        queue_.Post([counter] { ++*counter; });
    }
  }

  services::MainThreadQueue& queue_;
  int* counter_;
  std::mutex mutex_;
  std::condition_variable wake_;
  uint64_t requested_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

void BM_MainThreadQueue_CrossThread(benchmark::State& state) {
  services::MainThreadQueue queue;
  int ran = 0;  // touched only by callbacks, which run on this thread
  Producer producer(queue, &ran);
  for (auto _ : state) {
    ran = 0;
    producer.PostBatch();
    while (ran < kCallbacks)
      queue.Drain();
  }
  state.SetItemsProcessed(state.iterations() * kCallbacks);
  state.counters["per_callback"] = benchmark::Counter(
      static_cast<double>(kCallbacks),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MainThreadQueue_CrossThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_MainThreadQueue_SameThread(benchmark::State& state) {
  services::MainThreadQueue queue;
  int ran = 0;
  for (auto _ : state) {
    for (int i = 0; i < kCallbacks; ++i)
      queue.Post([&ran] { ++ran; });
    queue.Drain();
  }
  benchmark::DoNotOptimize(ran);
  state.SetItemsProcessed(state.iterations() * kCallbacks);
  state.counters["per_callback"] = benchmark::Counter(
      static_cast<double>(kCallbacks),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MainThreadQueue_SameThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PrimaryNetwork_TickDelivering(benchmark::State& state) {
  services::AdSimulation sim;
  if (!sim.ApplyCommand("ads primary interstitial * after 0").empty()) {
    state.SkipWithError("bad ads command");
    return;
  }
  auto handle = sim.Primary().CreateInterstitial("bench-unit");
  std::atomic<int> loaded{0};
  handle->OnLoaded().Add([&] { loaded.fetch_add(1, std::memory_order_relaxed); });
  for (auto _ : state) {
    handle->Load({});
    sim.Primary().Tick(1.0 / 60.0);
  }
  if (loaded.load() != static_cast<int>(state.iterations())) {
    state.SkipWithError("a notification went missing");
  }
}
BENCHMARK(BM_PrimaryNetwork_TickDelivering)->UseRealTime();

void BM_AdSimulation_IdleTick(benchmark::State& state) {
  services::AdSimulation sim;
  for (auto _ : state)
    sim.Tick(1.0 / 60.0);
}
BENCHMARK(BM_AdSimulation_IdleTick);

}  // namespace

int main(int argc, char** argv) {
  engine::Log::SetEcho(false);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
