// Level ground: stone, then three cells of dirt under a layer of grass whose top is at
// `height`. For building worlds that want a plain field, and for tests.
#pragma once

#include "platform/voxel/chunk_generator.h"
#include "platform/voxel/perlin_terrain.h"

namespace voxel {

class FlatTerrain : public ChunkGenerator {
 public:
  FlatTerrain(TerrainTypes types, int height) : types_(types), height_(height) {}

  GeneratedTraits Generate(uint64_t, ChunkPos pos, VoxelWriter& out) override {
    const int64_t y0 = int64_t{pos.y} * kChunkSize;
    if (y0 >= height_) return {true};
    if (y0 + kChunkSize <= height_ - 4) {
      out.Fill(types_.stone);
      return {false};
    }
    for (int y = 0; y < kChunkSize; ++y) {
      const int64_t wy = y0 + y;
      if (wy >= height_) break;
      const VoxelTypeId t = wy == height_ - 1   ? types_.grass
                            : wy >= height_ - 4 ? types_.dirt
                                                : types_.stone;
      for (int z = 0; z < kChunkSize; ++z)
        for (int x = 0; x < kChunkSize; ++x)
          out.Set(x, y, z, t);
    }
    return {false};
  }
  int height() const { return height_; }  // the first cell of air above the ground

 private:
  TerrainTypes types_;
  int height_;
};

}  // namespace voxel
