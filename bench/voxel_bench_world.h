// Worlds the voxel benchmarks share: the shipped catalogue and its terrain.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/voxel/perlin_terrain.h"
#include "platform/voxel/world.h"

namespace voxel::bench {

constexpr uint64_t kSeed = 2;

inline const VoxelCatalogue& Catalogue() {
  static const VoxelCatalogue catalogue = [] {
    std::string error;
    auto c = VoxelCatalogue::LoadFolder(std::string(QUARRIMO_CONTENT_DIR) + "/voxels", &error);
    if (!c) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    return *c;
  }();
  return catalogue;
}

inline std::unique_ptr<World> TerrainWorld() {
  return std::make_unique<World>(
      Catalogue(), std::make_unique<PerlinTerrain>(*TerrainTypes::From(Catalogue(), nullptr)),
      kSeed);
}

// Standing on the ground at the origin column.
inline engine::Vec3d Spawn() {
  PerlinTerrain t(*TerrainTypes::From(Catalogue(), nullptr));
  return {0.5, double(t.SurfaceHeight(kSeed, 0, 0)) + 2.0, 0.5};
}

}  // namespace voxel::bench
