// Meshing: the three 64^3 region data sets, chunks of generated terrain, and one chunk of the
// worst case, a checkerboard.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "platform/voxel/chunk_mesher.h"
#include "platform/voxel/chunk_streamer.h"
#include "platform/voxel/far_meshes.h"
#include "voxel_mesh_regions.h"

namespace voxel::bench {
namespace {

// The result borrows the chunk, its neighbours and the palette by pointer, so the world and
// palette must outlive it. Slot f holds the chunk one kChunkStep[f] away, the same face order
// MakeRegion uses.
MeshInput InputFor(const World& w, const Chunk& c, const MeshPalette& palette) {
  MeshInput in{&c, {}, &palette};
  for (int f = 0; f < kFaceCount; ++f)
    in.neighbours[f] = w.FindChunk(c.position() + kChunkStep[f]);
  return in;
}

// Meshes each generated chunk in turn, timing every build, and reports the median.
void MeshTerrain(benchmark::State& state, bool surfaceOnly) {
  auto world = TerrainWorld();
  ChunkStreamer streamer(*world, 7, 1000);
  // The huge budget lets each Update do as much as it can; looping until complete keeps streaming
  // out of the timed part.
  while (!streamer.Update(Spawn(), {.milliseconds = 1e9, .maxChunks = SIZE_MAX}).complete) {
  }
  const MeshPalette palette = MeshPalette::From(Catalogue());
  std::vector<const Chunk*> chunks;
  world->chunks().ForEach([&](const Chunk& c) {
    // With surfaceOnly, chunks whose cells are uniform are left out, so cheap builds don't pull
    // the median down.
    if (c.rendered && (!surfaceOnly || !c.IsUniform())) chunks.push_back(&c);
  });
  ChunkMesher mesher;
  ChunkMesh mesh;
  std::vector<double> samples;
  size_t i = 0, quads = 0;
  for (auto _ : state) {
    // Wraps round the list, so a run with fewer iterations than chunks measures only the first
    // ones.
    const Chunk& c = *chunks[i++ % chunks.size()];
    // InputFor runs between the two clock reads, so each sample includes the neighbour lookups as
    // well as the build.
    const auto t0 = std::chrono::steady_clock::now();
    mesher.Build(InputFor(*world, c, palette), mesh);
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(mesh.quads.data());
    quads += mesh.QuadCount();
    samples.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  std::sort(samples.begin(), samples.end());
  state.counters["chunks"] = double(chunks.size());
  // Indexes into the sorted samples: with 200 of them the median is entry 100 and p90 entry 180.
  // With 10, p90 is entry 9, the same as the maximum.
  state.counters["median_us"] = samples[samples.size() / 2];
  state.counters["p90_us"] = samples[samples.size() * 9 / 10];
  state.counters["max_us"] = samples.back();
  state.counters["quads_per_chunk"] = double(quads) / double(samples.size());
}

void BM_MeshGeneratedChunk(benchmark::State& state) {
  MeshTerrain(state, false);
}
void BM_MeshGeneratedMixedChunk(benchmark::State& state) {
  MeshTerrain(state, true);
}
// The framework's own time also covers the clock reads and sample bookkeeping, which median_us and
// its companions leave out.
BENCHMARK(BM_MeshGeneratedChunk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeshGeneratedMixedChunk)->Unit(benchmark::kMicrosecond);

// Meshes the region's 64 chunks; one iteration is the whole region.
void MeshRegion(benchmark::State& state, std::unique_ptr<Region> (*make)()) {
  // Held for the whole run, because the inputs point at the region's own chunks and palette.
  const std::unique_ptr<Region> region = make();
  ChunkMesher mesher;
  // One mesh per chunk, so the totals can be summed after timing ends.
  std::vector<ChunkMesh> meshes(region->inputs.size());
  for (auto _ : state) {
    for (size_t i = 0; i < meshes.size(); ++i)
      mesher.Build(region->inputs[i], meshes[i]);
    // Makes the compiler treat the written meshes as observed, so the builds can't be dropped.
    benchmark::ClobberMemory();
  }
  size_t quads = 0, bytes = 0;
  for (const ChunkMesh& m : meshes) {
    quads += m.QuadCount();
    bytes += m.UploadBytes();
  }
  state.counters["quads"] = double(quads);
  // A region that yields no quads reports 0 instead of dividing by zero.
  state.counters["gpu_bytes_per_quad"] = quads ? double(bytes) / double(quads) : 0;
  state.counters["solid_share"] = region->solidShare;
}
void BM_MeshRegionTerrain(benchmark::State& state) {
  MeshRegion(state, TerrainRegion);
}
void BM_MeshRegionRandom(benchmark::State& state) {
  MeshRegion(state, RandomRegion);
}
void BM_MeshRegionCheckerboard(benchmark::State& state) {
  MeshRegion(state, CheckerboardRegion);
}
// Medians over repeated runs: one run can land on a busy moment of the shared machine.
BENCHMARK(BM_MeshRegionTerrain)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_MeshRegionRandom)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_MeshRegionCheckerboard)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_MeshCheckerboard(benchmark::State& state) {
  const MeshPalette palette = MeshPalette::From(Catalogue());
  Chunk chunk({0, 0, 0});
  Voxel stone = Catalogue().MakeVoxel(*Catalogue().IdOf("stone"));
  for (int i = 0; i < kChunkVolume; ++i) {
    // Cells with an even coordinate sum are stone: (0,0,0) is, (1,0,0) is not. No two stone cells
    // share a face, so none hides another's.
    if ((IndexX(i) + IndexY(i) + IndexZ(i)) % 2 == 0) chunk.Set(i, stone);
  }
  ChunkMesher mesher;
  ChunkMesh mesh;
  for (auto _ : state) {
    // The empty braces leave every neighbour null, so the chunk is meshed on its own.
    mesher.Build({&chunk, {}, &palette}, mesh);
    benchmark::DoNotOptimize(mesh.quads.data());
  }
  state.counters["quads"] = double(mesh.QuadCount());
  state.counters["mesh_KiB"] = double(mesh.UploadBytes()) / 1024.0;
}
BENCHMARK(BM_MeshCheckerboard)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// A far level's block around the spawn's surface, built again and again from its chunks: what
// one far build costs the streaming step. The argument is the level.
void BM_MeshFarBlock(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  auto world = TerrainWorld();
  // The distance grows with FarScale(level), so that a coarser block still finds its chunks
  // generated.
  ChunkStreamer streamer(*world, 4 * FarScale(level), SIZE_MAX);
  while (!streamer.Update(Spawn(), {.milliseconds = 1e9, .maxChunks = SIZE_MAX}).complete) {
  }
  const MeshPalette palette = MeshPalette::From(Catalogue());
  const std::optional<VoxelPos> cell = VoxelAtWorld(Spawn());
  // Goes from world position to cell, to chunk, to the far block containing that chunk at this
  // level.
  const ChunkPos block = FarBlockOf(ChunkOf(*cell), level);
  FarMesher mesher;
  ChunkMesh mesh;
  for (auto _ : state) {
    mesher.Build(world->chunks(), palette, level, block, mesh);
    benchmark::DoNotOptimize(mesh.quads.data());
  }
  state.counters["quads"] = double(mesh.QuadCount());
}
BENCHMARK(BM_MeshFarBlock)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace voxel::bench

// Stands outside the namespaces because it defines the program's main; the BENCHMARK lines have
// registered themselves during static initialisation by then.
BENCHMARK_MAIN();
