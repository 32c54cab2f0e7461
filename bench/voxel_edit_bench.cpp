// Removing one voxel through the removal routine, light and remeshing included.
#include <benchmark/benchmark.h>

#include <cmath>

#include "manual_time.h"
#include "platform/voxel/chunk_streamer.h"
#include "platform/voxel/voxel_removal.h"
#include "voxel_bench_world.h"

namespace voxel::bench {
namespace {

void RemoveSurfaceVoxels(benchmark::State& state, bool nearTorch) {
  auto world = TerrainWorld();
  ChunkStreamer streamer(*world, 4);
  const engine::Vec3d spawn = Spawn();
  while (!streamer.Update(spawn, {.milliseconds = 1e9, .maxChunks = SIZE_MAX}).complete) {
  }
  const PerlinTerrain terrain = ShippedTerrain();
  const VoxelTypeId torch = *Catalogue().IdOf("torch");
  // Columns across a 32 x 32 area around the spawn, so edits fall on chunk borders as often as
  // they do in play.
  const int64_t x0 = static_cast<int64_t>(std::floor(spawn.x)) - 16;
  const int64_t z0 = static_cast<int64_t>(std::floor(spawn.z)) - 16;
  std::vector<VoxelPos> targets;
  for (int64_t z = z0; z < z0 + 32; z += 3) {
    for (int64_t x = x0; x < x0 + 32; x += 3) {
      VoxelPos p{x, terrain.SurfaceHeight(Shipped().seed, x, z), z};
      while (!world->VoxelAt(p).HasContent() || world->VoxelAt(p).IsLiquid())
        --p.y;
      while (world->VoxelAt({p.x, p.y + 1, p.z}).HasContent() &&
             !world->VoxelAt({p.x, p.y + 1, p.z}).IsLiquid())
        ++p.y;  // the top of a tree or the ground
      targets.push_back(p);
      if (nearTorch) world->PlaceVoxel({p.x + 1, p.y + 1, p.z}, torch);
    }
  }
  world->FlushRemesh(SIZE_MAX);
  size_t i = 0;
  for (auto _ : state) {
    const VoxelPos p = targets[i++ % targets.size()];
    const Voxel v = world->VoxelAt(p);
    ::bench::TimeOnly(state, [&] { benchmark::DoNotOptimize(RemoveVoxel(*world, p)); });
    world->waterFront().clear();
    world->PlaceVoxel(p, v.type);  // put it back for the next round
  }
}

void BM_RemoveVoxel(benchmark::State& state) {
  RemoveSurfaceVoxels(state, false);
}
void BM_RemoveVoxelNextToTorch(benchmark::State& state) {
  RemoveSurfaceVoxels(state, true);
}
BENCHMARK(BM_RemoveVoxel)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveVoxelNextToTorch)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace voxel::bench
