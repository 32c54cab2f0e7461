// The mesher's three 64^3 data sets: terrain, random fill and a checkerboard, each a 4x4x4
// block of chunks whose outer one-cell shell is air, with light and tint kept uniform.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "platform/voxel/chunk_mesher.h"
#include "voxel_bench_world.h"

namespace voxel::bench {

constexpr int kRegionChunks = 4;  // per side
constexpr int kRegionSize = kRegionChunks * kChunkSize;

struct Region {
  std::vector<std::unique_ptr<Chunk>> chunks;  // x fastest, then z, then y
  std::vector<MeshInput> inputs;               // each chunk with its neighbours in the region
  MeshPalette palette;
  double solidShare = 0;

  Chunk* At(int cx, int cy, int cz) {
    if (cx < 0 || cy < 0 || cz < 0 || cx >= kRegionChunks || cy >= kRegionChunks ||
        cz >= kRegionChunks)
      return nullptr;
    return chunks[(cy * kRegionChunks + cz) * kRegionChunks + cx].get();
  }
};

// Fills the region from `cell` (region coordinates 0..63), leaving the shell air and giving
// every cell the same light.
inline std::unique_ptr<Region> MakeRegion(const std::function<Voxel(int, int, int)>& cell) {
  auto r = std::make_unique<Region>();
  r->palette = MeshPalette::From(Catalogue());
  for (int cy = 0; cy < kRegionChunks; ++cy)
    for (int cz = 0; cz < kRegionChunks; ++cz)
      for (int cx = 0; cx < kRegionChunks; ++cx)
        r->chunks.push_back(std::make_unique<Chunk>(ChunkPos{cx, cy, cz}));
  // The generator's order for the random set: y, then z, then x innermost.
  size_t solid = 0;
  for (int y = 0; y < kRegionSize; ++y) {
    for (int z = 0; z < kRegionSize; ++z) {
      for (int x = 0; x < kRegionSize; ++x) {
        Voxel v = cell(x, y, z);
        const bool shell = x == 0 || y == 0 || z == 0 || x == kRegionSize - 1 ||
                           y == kRegionSize - 1 || z == kRegionSize - 1;
        if (shell || v.IsLiquid()) v = Voxel{};
        v.light = kMaxLight << 4;
        solid += v.HasContent();
        r->At(x / 16, y / 16, z / 16)->Set(VoxelIndex(x & 15, y & 15, z & 15), v);
      }
    }
  }
  r->solidShare = double(solid) / double(kRegionSize * kRegionSize * kRegionSize);
  for (int cy = 0; cy < kRegionChunks; ++cy) {
    for (int cz = 0; cz < kRegionChunks; ++cz) {
      for (int cx = 0; cx < kRegionChunks; ++cx) {
        MeshInput in{r->At(cx, cy, cz), {}, &r->palette};
        for (int f = 0; f < kFaceCount; ++f) {
          const ChunkPos s = kChunkStep[f];
          in.neighbours[f] = r->At(cx + s.x, cy + s.y, cz + s.z);
        }
        r->inputs.push_back(in);
      }
    }
  }
  return r;
}

inline Voxel Stone() {
  return Catalogue().MakeVoxel(*Catalogue().IdOf("stone"));
}

// A voxel is stone when the generator's next value is odd.
inline std::unique_ptr<Region> RandomRegion() {
  std::mt19937 rng(1);
  const Voxel stone = Stone();
  return MakeRegion([&](int, int, int) { return (rng() & 1) ? stone : Voxel{}; });
}

inline std::unique_ptr<Region> CheckerboardRegion() {
  const Voxel stone = Stone();
  return MakeRegion([&](int x, int y, int z) { return (x + y + z) % 2 == 0 ? stone : Voxel{}; });
}

// The generator's own cells at the bench seed, around the spawn column: the region's chunks
// span the surface there.
inline std::unique_ptr<Region> TerrainRegion() {
  auto world = TerrainWorld();
  const int surface = static_cast<int>(Spawn().y);
  const int baseY = (surface >> 4) - 2;  // two chunks below the surface's chunk, one above
  return MakeRegion([&](int x, int y, int z) {
    const VoxelPos p{x, y + baseY * kChunkSize, z};
    world->GetChunk(ChunkOf(p));
    return world->VoxelAt(p);
  });
}

}  // namespace voxel::bench
