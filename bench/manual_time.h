// Timing only the work of an iteration whose set-up and tidying must stay out of the figure:
// pausing and resuming the benchmark's own timer costs more than short work itself, so such
// benchmarks time the work by hand. Register them with ->UseManualTime().
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace bench {

// Runs `work` and makes its duration the iteration's time.
template <class Work>
void TimeOnly(benchmark::State& state, Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  const auto end = std::chrono::steady_clock::now();
  state.SetIterationTime(std::chrono::duration<double>(end - start).count());
}

}  // namespace bench
