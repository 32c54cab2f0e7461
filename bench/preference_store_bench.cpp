// One committed integer write to a file-backed preference store, with synchronous FULL (what the
// game uses; target: median at most 0.5 ms) and synchronous NORMAL beside it for comparison.
//
// The store lives in a fresh folder under $QUARRIMO_BENCH_DIR (default /tmp); the label names
// the folder's file system, since fsync cost is a property of it (tmpfs makes FULL look free).
// Each benchmark runs 5 repetitions and prints mean, median, stddev and cv of the per-write time;
// the p50_us / p99_us counters are the per-write latency percentiles within a repetition.
#include <benchmark/benchmark.h>
#include <sys/statfs.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/preference_store.h"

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
    case 0xF2F52010:
      return "f2fs";
    case 0x2FC12FC1:
      return "zfs";
    case 0x6969:
      return "nfs";
    default: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "fs-0x%llx", static_cast<unsigned long long>(st.f_type));
      return buf;
    }
  }
}

fs::path BenchRoot() {
  const char* env = std::getenv("QUARRIMO_BENCH_DIR");
  return env != nullptr && *env != '\0' ? fs::path(env) : fs::path("/tmp");
}

// A fresh folder that is removed again when the benchmark function returns.
struct TempFolder {
  fs::path path;
  TempFolder() {
    std::string pattern = (BenchRoot() / "quarrimo-prefs-bench-XXXXXX").string();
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

void BM_SetInt(benchmark::State& state, bool fileBacked, bool syncFull) {
  engine::Log::SetEcho(true);
  TempFolder folder;
  std::string path = ":memory:";
  if (fileBacked) {
    if (folder.path.empty()) {
      state.SkipWithError("cannot create a temporary folder");
      return;
    }
    path = (folder.path / "profile.db").string();
  }
  std::string error;
  auto store = engine::PreferenceStore::Open(path, &error, engine::PreferenceOptions{syncFull});
  if (!store) {
    state.SkipWithError(error.c_str());
    return;
  }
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
  state.counters["p50_us"] = Percentile(micros, 0.50);
  state.counters["p99_us"] = Percentile(micros, 0.99);
  state.SetLabel(fileBacked ? FileSystemName(folder.path) + " " + folder.path.parent_path().string()
                            : "in memory");
}

void BM_GetInt(benchmark::State& state) {
  TempFolder folder;
  std::string error;
  auto store = engine::PreferenceStore::Open((folder.path / "profile.db").string(), &error);
  if (!store || !store->SetInt("coins", 7)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(store->GetInt("coins"));
  state.SetLabel(FileSystemName(folder.path));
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
