// AdsManager::AddCoin on a file-backed preference store with synchronous FULL, as the game runs
// it: a read of the stored balance, the wallet's assignment with its change event, and one
// committed write (target: median at most 0.6 ms per call).
//
// The store lives in a fresh folder under $QUARRIMO_BENCH_DIR (default /tmp); the label names the
// folder's file system, since the cost of the commit's fsync is a property of it (tmpfs makes it
// look free). 5 repetitions print mean, median, stddev and cv of the per-call time; the p50_us
// and p99_us counters are the per-call latency percentiles within a repetition.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "ads/ads_manager.h"
#include "bench_support.h"
#include "economy/money.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/preference_store.h"
#include "platform/engine/runtime.h"
#include "platform/services/ad_simulation.h"
#include "platform/services/device_clock.h"
#include "platform/services/main_thread_queue.h"
#include "platform/services/platform_services.h"

namespace {

void BM_AddCoin(benchmark::State& state) {
  engine::Log::SetEcho(false);
  bench::TempFolder folder("quarrimo-ads-bench");
  auto store = bench::OpenStore(state, folder);
  if (!store) return;
  services::SettableClock clock(*services::ParseClockTime("2024-03-15T09:30:00+02:00"));
  services::MainThreadQueue queue;
  services::AdSimulation networks;  // never ticked: no ad loads
  services::PlatformServices platform{&clock, &queue, &networks.Primary(), &networks.Second(),
                                      nullptr};
  {
    engine::Runtime rt{bench::GameContent()};
    rt.SetPrefs(store.get());
    rt.SetService(&platform);
    // Two balance labels listen, as in the world's HUD.
    int redraws = 0;
    Money::OnChangeGold.Subscribe([&redraws] { ++redraws; });
    Money::OnChangeGold.Subscribe([&redraws] { ++redraws; });
    AdsManager* ads = rt.CreateObject("AdsManager")->Add<AdsManager>();

    std::vector<double> micros;
    micros.reserve(4096);
    for (auto _ : state) {
      auto t0 = std::chrono::steady_clock::now();
      ads->AddCoin(1);
      auto t1 = std::chrono::steady_clock::now();
      micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    if (store->GetInt("gold", -1) != ads->coin || Money::gold() != ads->coin) {
      state.SkipWithError("the stored balance and the wallet disagree");
    }
    benchmark::DoNotOptimize(redraws);
    Money::OnChangeGold.Clear();
    bench::SetLatencyCounters(state, micros);
  }
  state.SetLabel(folder.Label());
}

BENCHMARK(BM_AddCoin)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
