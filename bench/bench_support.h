// What the benchmarks over a file-backed preference store share: a fresh folder under
// $QUARRIMO_BENCH_DIR (default /tmp), the name of its file system for the label (the fsync of a
// FULL commit is a property of it; tmpfs makes it look free), opening the store, and per-call
// latency percentiles.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/statfs.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/engine/preference_store.h"
#include "platform/engine/runtime.h"

namespace bench {

namespace fs = std::filesystem;

// The runtime's options over the game's own content folder in the source tree.
inline engine::RuntimeOptions GameContent() {
  engine::RuntimeOptions options;
  options.contentRoot = QUARRIMO_CONTENT_DIR;
  return options;
}

inline std::string FileSystemName(const fs::path& dir) {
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

inline fs::path BenchRoot() {
  const char* env = std::getenv("QUARRIMO_BENCH_DIR");
  return env != nullptr && *env != '\0' ? fs::path(env) : fs::path("/tmp");
}

// A fresh folder named after `prefix`, removed again when the benchmark function returns; the
// path is empty when it could not be made.
struct TempFolder {
  fs::path path;
  explicit TempFolder(const std::string& prefix) {
    std::string pattern = (BenchRoot() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The file system and the folder it was made in.
  std::string Label() const { return FileSystemName(path) + " " + path.parent_path().string(); }
};

// The store in `folder`, or in memory when not `fileBacked`; null after skipping the benchmark
// with the reason when the folder or the store cannot be had.
inline std::unique_ptr<engine::PreferenceStore> OpenStore(benchmark::State& state,
                                                          const TempFolder& folder,
                                                          bool fileBacked = true,
                                                          engine::PreferenceOptions options = {}) {
  std::string path = ":memory:";
  if (fileBacked) {
    if (folder.path.empty()) {
      state.SkipWithError("cannot create a temporary folder");
      return nullptr;
    }
    path = (folder.path / "profile.db").string();
  }
  std::string error;
  auto store = engine::PreferenceStore::Open(path, &error, options);
  if (!store) state.SkipWithError(error.c_str());
  return store;
}

inline double Percentile(std::vector<double>& v, double q) {
  if (v.empty()) return 0;
  size_t i = static_cast<size_t>(q * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
  return v[i];
}

// The p50_us and p99_us counters: the per-call latency percentiles within a repetition.
inline void SetLatencyCounters(benchmark::State& state, std::vector<double>& micros) {
  state.counters["p50_us"] = Percentile(micros, 0.50);
  state.counters["p99_us"] = Percentile(micros, 0.99);
}

}  // namespace bench
