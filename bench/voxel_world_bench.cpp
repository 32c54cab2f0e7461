// A new player's surroundings, saving and loading, and what chunks cost in memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "platform/voxel/chunk_streamer.h"
#include "platform/voxel/world_saves.h"
#include "voxel_bench_world.h"

namespace voxel::bench {
namespace {

void BM_GenerateAndMeshNearest1000(benchmark::State& state) {
  size_t generated = 0, meshed = 0;
  for (auto _ : state) {
    auto world = TerrainWorld();
    ChunkStreamer streamer(*world, 7, 1000);
    StreamStats total;
    for (StreamStats s; !s.complete;) {
      s = streamer.Update(Spawn(), {.milliseconds = 1e9, .maxChunks = SIZE_MAX});
      total.generated += s.generated;
      total.meshed += s.meshed;
    }
    generated = total.generated;
    meshed = total.meshed;
    state.PauseTiming();
    world.reset();  // teardown is not part of the work
    state.ResumeTiming();
  }
  state.counters["generated"] = double(generated);
  state.counters["meshed"] = double(meshed);
}
BENCHMARK(BM_GenerateAndMeshNearest1000)->Unit(benchmark::kMillisecond);

// 1,000 chunks near the spawn, each with one edit, so every one is saved with its full array.
std::unique_ptr<World> ModifiedWorld() {
  auto world = TerrainWorld();
  const VoxelTypeId brick = *Catalogue().IdOf("brick");
  for (int y = -2; y < 8; ++y)
    for (int z = -5; z < 5; ++z)
      for (int x = -5; x < 5; ++x)
        world->PlaceVoxel({x * 16 + 3, y * 16 + 5, z * 16 + 7}, brick, Color32::White(), false);
  return world;
}

std::filesystem::path BenchFolder() {
  return std::filesystem::temp_directory_path() / ("qrm-bench-" + std::to_string(::getpid()));
}

void BM_SaveWorld1000Modified(benchmark::State& state) {
  auto world = ModifiedWorld();
  WorldSaves saves(BenchFolder());
  for (auto _ : state) {
    if (!saves.Save(*world, "bench")) state.SkipWithError("save failed");
  }
  state.counters["file_KiB"] = double(std::filesystem::file_size(saves.PathOf("bench"))) / 1024.0;
  std::filesystem::remove_all(BenchFolder());
}
BENCHMARK(BM_SaveWorld1000Modified)->Unit(benchmark::kMillisecond);

void BM_LoadWorld1000Modified(benchmark::State& state) {
  WorldSaves saves(BenchFolder());
  saves.Save(*ModifiedWorld(), "bench");
  auto world = TerrainWorld();
  for (auto _ : state) {
    if (!saves.Load(*world, "bench")) state.SkipWithError("load failed");
  }
  state.counters["chunks"] = double(world->chunks().Size());
  std::filesystem::remove_all(BenchFolder());
}
BENCHMARK(BM_LoadWorld1000Modified)->Unit(benchmark::kMillisecond);

void BM_ChunkMemory(benchmark::State& state) {
  Chunk empty({0, 0, 0});
  Chunk uniform({0, 0, 0}, Catalogue().MakeVoxel(*Catalogue().IdOf("stone")));
  Chunk mixed({0, 0, 0});
  mixed.Set(100, Catalogue().MakeVoxel(*Catalogue().IdOf("stone")));
  for (auto _ : state)
    benchmark::DoNotOptimize(mixed.MemoryBytes());
  // The hash map adds a node (key, pointer, next, cached hash) and a bucket per chunk.
  constexpr size_t kMapEntry = sizeof(ChunkPos) + 3 * sizeof(void*) + sizeof(size_t);
  state.counters["empty_bytes"] = double(empty.MemoryBytes() + kMapEntry);
  state.counters["uniform_bytes"] = double(uniform.MemoryBytes() + kMapEntry);
  state.counters["mixed_bytes"] = double(mixed.MemoryBytes() + kMapEntry);
}
BENCHMARK(BM_ChunkMemory);

}  // namespace
}  // namespace voxel::bench
