// One committed integer write to a file-backed preference store, with synchronous FULL (what the
// game uses; target: median at most 0.5 ms) and synchronous NORMAL beside it for comparison.
//
// The store lives in a fresh folder under $QUARRIMO_BENCH_DIR (default /tmp); the label names
// the folder's file system, since fsync cost is a property of it (tmpfs makes FULL look free).
// Each benchmark runs 5 repetitions and prints mean, median, stddev and cv of the per-write time;
// the p50_us / p99_us counters are the per-write latency percentiles within a repetition.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/engine/log.h"
#include "platform/engine/preference_store.h"

namespace {

void BM_SetInt(benchmark::State& state, bool fileBacked, bool syncFull) {
  engine::Log::SetEcho(true);
  bench::TempFolder folder("quarrimo-prefs-bench");
  auto store = bench::OpenStore(state, folder, fileBacked, engine::PreferenceOptions{syncFull});
  if (!store) return;
  std::vector<double> micros;
  micros.reserve(4096);
  int64_t value = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    bool ok = store->SetInt("coins", ++value);
    auto t1 = std::chrono::steady_clock::now();
    if (!ok) {
      state.SkipWithError("SetInt failed");
      break;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  bench::SetLatencyCounters(state, micros);
  state.SetLabel(fileBacked ? folder.Label() : "in memory");
}

void BM_GetInt(benchmark::State& state) {
  bench::TempFolder folder("quarrimo-prefs-bench");
  auto store = bench::OpenStore(state, folder);
  if (!store) return;
  if (!store->SetInt("coins", 7)) {
    state.SkipWithError("SetInt failed");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(store->GetInt("coins"));
  state.SetLabel(bench::FileSystemName(folder.path));
}

BENCHMARK_CAPTURE(BM_SetInt, file_sync_full, true, true)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_SetInt, file_sync_normal, true, false)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_SetInt, memory, false, true)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_GetInt)->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
