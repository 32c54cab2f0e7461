// A new player's surroundings, saving and loading, and what chunks cost in memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "platform/voxel/chunk_streamer.h"
#include "platform/voxel/nav_path.h"
#include "platform/voxel/world_saves.h"
#include "platform/voxel/world_session.h"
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

// A world built on for a long while: 4,500 chunks of mixed voxels, whose save is some 8.8 MB.
std::unique_ptr<World> BigWorld() {
  auto world = TerrainWorld();
  std::mt19937 random(7);
  std::uniform_int_distribution<int> type(1, int(Catalogue().Size()) - 1);
  int made = 0;
  for (int y = -5; y < 5 && made < 4500; ++y)
    for (int z = -15; z < 15 && made < 4500; ++z)
      for (int x = -15; x < 15 && made < 4500; ++x, ++made) {
        Chunk& c = world->GetChunk({x, y, z});
        Voxel* cells = c.MutableData();
        for (int i = 0; i < kChunkVolume; ++i)
          cells[i] = Catalogue().MakeVoxel(VoxelTypeId(i % 3 == 0 ? type(random) : 1));
        c.modified = true;
      }
  return world;
}

// What the main thread waits for when the big world is saved, frame by frame: the whole save
// when it is written at once (the figure before the background save), and the snapshot, each
// frame's look at the running save and the edits made meanwhile once it is written elsewhere.
void BM_SaveBigWorldMainThreadWait(benchmark::State& state) {
  const bool background = state.range(0) != 0;
  WorldSession session;
  session.world = BigWorld();
  session.saves = WorldSaves(BenchFolder());
  session.saveFileName = "big";
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  double longest = 0, total = 0, snapshot = 0;
  int frames = 0, edits = 0;
  for (auto _ : state) {
    if (!background) {
      const Clock::time_point start = Clock::now();
      if (!session.Save("big")) state.SkipWithError("save failed");
      longest = std::max(longest, ms(Clock::now() - start));
      continue;
    }
    Clock::time_point start = Clock::now();
    if (!session.StartBackgroundSave()) state.SkipWithError("no background save");
    snapshot = std::max(snapshot, ms(Clock::now() - start));
    longest = std::max(longest, snapshot);
    const Clock::time_point began = start;
    for (bool done = false; !done; ++frames) {
      // A frame of play: the player edits one chunk the save still reads, which copies it.
      session.world->PlaceVoxel({(edits % 30 - 15) * 16 + 5, 20, (edits / 30 % 30 - 15) * 16 + 5},
                                2, Color32::White(), false);
      ++edits;
      start = Clock::now();
      if (std::optional<SaveResult> r = session.TakeBackgroundResult()) {
        if (!*r) state.SkipWithError(r->error.c_str());
        done = true;
      }
      longest = std::max(longest, ms(Clock::now() - start));
      if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    total += ms(Clock::now() - began);
  }
  state.counters["main_longest_ms"] = longest;
  if (background) {
    state.counters["snapshot_ms"] = snapshot;
    state.counters["written_after_ms"] = total / double(state.iterations());
  }
  state.counters["file_MB"] =
      double(std::filesystem::file_size(session.saves.PathOf("big"))) / (1024.0 * 1024.0);
  std::filesystem::remove_all(BenchFolder());
}
BENCHMARK(BM_SaveBigWorldMainThreadWait)
    ->ArgName("background")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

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

// A foe's path from the start line to the player at the spawn, around a wall two cells high
// that spans the level ground: the search a foe makes when the player moves.
void BM_FindNavPathAroundAWall(benchmark::State& state) {
  auto world = TerrainWorld();
  world->events.chunkMeshed = [](Chunk& c) { c.navReady = true; };
  ChunkStreamer streamer(*world, 6, 2000);
  while (!streamer.Update(Spawn(), {.milliseconds = 1e9, .maxChunks = SIZE_MAX}).complete) {
  }
  const int ground = Shipped().level.top + 1;  // the first cell of air
  const VoxelTypeId brick = *Catalogue().IdOf("brick");
  for (int x = -30; x <= 30; ++x)
    for (int y = 0; y < 2; ++y)
      world->PlaceVoxel({x, ground + y, 40}, brick, Color32::White(), false);
  const VoxelPos start{0, ground, 70};
  const engine::Vec3d goal = Spawn();
  NavPath path;
  for (auto _ : state) {
    path = FindNavPath(world->chunks(), start, goal, 1.5, {}, 4096);
    benchmark::DoNotOptimize(path.cells.data());
  }
  state.counters["cells"] = double(path.cells.size());
  state.counters["complete"] = path.complete ? 1 : 0;
}
BENCHMARK(BM_FindNavPathAroundAWall)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace voxel::bench
