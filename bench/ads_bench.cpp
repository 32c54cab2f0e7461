// AdsManager::AddCoin on a file-backed preference store with synchronous FULL, as the game runs
// it: a read of the stored balance, the wallet's assignment with its change event, and one
// committed write (target: median at most 0.6 ms per call).
//
// The store lives in a fresh folder under $QUARRIMO_BENCH_DIR (default /tmp); the label names the
// folder's file system, since the cost of the commit's fsync is a property of it (tmpfs makes it
// look free). 5 repetitions print mean, median, stddev and cv of the per-call time; the p50_us
// and p99_us counters are the per-call latency percentiles within a repetition.
#include <benchmark/benchmark.h>
#include <sys/statfs.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ads/ads_manager.h"
#include "economy/money.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/preference_store.h"
#include "platform/engine/runtime.h"
#include "platform/services/device_clock.h"
#include "platform/services/platform_services.h"

namespace {

namespace fs = std::filesystem;

std::string FileSystemName(const fs::path& dir) {
  struct statfs st {};
  if (::statfs(dir.c_str(), &st) != 0) return "unknown";
  switch (static_cast<uint64_t>(st.f_type)) {
    case 0xEF53:
      return "ext4";
    case 0x01021994:
      return "tmpfs";
    case 0x58465342:
      return "xfs";
    case 0x9123683E:
      return "btrfs";
    case 0x794C7630:
      return "overlayfs";
    default:
      return "other";
  }
}

struct TempFolder {
  fs::path path;
  TempFolder() {
    const char* env = std::getenv("QUARRIMO_BENCH_DIR");
    fs::path root = env != nullptr && *env != '\0' ? fs::path(env) : fs::path("/tmp");
    std::string pattern = (root / "quarrimo-ads-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

double Percentile(std::vector<double>& v, double q) {
  if (v.empty()) return 0;
  size_t i = static_cast<size_t>(q * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
  return v[i];
}

void BM_AddCoin(benchmark::State& state) {
  engine::Log::SetEcho(false);
  TempFolder folder;
  if (folder.path.empty()) {
    state.SkipWithError("cannot create a temporary folder");
    return;
  }
  std::string error;
  auto store = engine::PreferenceStore::Open((folder.path / "profile.db").string(), &error);
  if (!store) {
    state.SkipWithError(error.c_str());
    return;
  }
  services::SettableClock clock(*services::ParseClockTime("2024-03-15T09:30:00+02:00"));
  services::Platform().clock = &clock;
  {
    engine::Runtime rt;
    rt.SetPrefs(store.get());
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
    state.counters["p50_us"] = Percentile(micros, 0.50);
    state.counters["p99_us"] = Percentile(micros, 0.99);
  }
  services::Platform() = {};
  state.SetLabel(FileSystemName(folder.path) + " " + folder.path.parent_path().string());
}

BENCHMARK(BM_AddCoin)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
