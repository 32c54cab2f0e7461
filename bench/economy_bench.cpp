// Storing the item stock: every purchase and every consumed unit rewrites the whole map under
// "items_key_dict" (target for 500 items: at most 1 ms). Measured whole, as the game does it
// (compact JSON, then one committed write to a file-backed store with synchronous FULL), and
// in its parts: the JSON text alone, and the write to an in-memory store. Reading it back at
// world start is measured beside.
//
// The file store lives in a fresh folder under $QUARRIMO_BENCH_DIR (default /tmp); the label
// names its file system, since the fsync of a FULL commit is a property of it.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "economy/data_manager.h"
#include "economy/item_counts.h"
#include "platform/engine/log.h"
#include "platform/engine/preference_store.h"
#include "platform/engine/runtime.h"

namespace {

ItemCounts MakeStock(int n) {
  static const char* kinds[] = {"Cobblestone", "Watchtower", "Torch", "Oak plank", "Grenade"};
  ItemCounts counts;
  for (int i = 0; i < n; ++i) {
    counts.Add(std::string(kinds[i % 5]) + " " + std::to_string(i), 50 + i % 977);
  }
  return counts;
}

void BM_StockToJson(benchmark::State& state) {
  ItemCounts counts = MakeStock(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = counts.ToJson();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_StockFromJson(benchmark::State& state) {
  std::string text = MakeStock(static_cast<int>(state.range(0))).ToJson();
  for (auto _ : state) {
    ItemCounts counts;
    if (!ItemCounts::FromJson(text, counts)) state.SkipWithError("not read back");
    benchmark::DoNotOptimize(counts.Size());
  }
}

// DataManager::StoreStock over a store of the given kind, one change before each store as a
// purchase makes.
void BM_StoreStock(benchmark::State& state, bool fileBacked) {
  engine::Log::SetEcho(false);
  bench::TempFolder folder("quarrimo-economy-bench");
  auto store = bench::OpenStore(state, folder, fileBacked);
  if (!store) return;
  engine::Runtime rt{bench::GameContent()};
  rt.SetPrefs(store.get());
  DataManager* data = DataManager::Instance();
  data->ItemDict = MakeStock(static_cast<int>(state.range(0)));
  const std::string title = data->ItemDict.Entries().front().first;
  for (auto _ : state) {
    data->ItemDict.Find(title)[0] += 1;
    data->StoreStock();
  }
  state.SetLabel(fileBacked ? bench::FileSystemName(folder.path) + " sync FULL" : "in memory");
}

BENCHMARK(BM_StockToJson)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StockFromJson)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StoreStock, file, true)
    ->Arg(500)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_StoreStock, memory, false)
    ->Arg(500)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
