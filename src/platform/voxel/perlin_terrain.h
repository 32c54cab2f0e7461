// Rolling hills with sand, water and trees, from Perlin noise and a seed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/voxel/chunk_generator.h"
#include "platform/voxel/voxel_catalogue.h"

namespace voxel {

struct TerrainTypes {
  VoxelTypeId grass, dirt, stone, sand, water, trunk, leaves;
  // Looks the types up by their names; none (and `error` says which is missing) otherwise.
  static std::optional<TerrainTypes> From(const VoxelCatalogue& catalogue, std::string* error);
};

// Not thread-safe: it caches column heights between calls.
class PerlinTerrain : public ChunkGenerator {
 public:
  static constexpr int kSeaLevel = 24;  // the sea of an unraised landscape

  // `raise` lifts the whole landscape, sea included, by that many cells.
  explicit PerlinTerrain(TerrainTypes types, int raise = 0)
      : types_(types), raise_(raise), seaLevel_(kSeaLevel + raise) {}
  GeneratedTraits Generate(uint64_t seed, ChunkPos pos, VoxelWriter& out) override;

  int SurfaceHeight(uint64_t seed, int64_t x, int64_t z) const;  // topmost ground cell
  int SeaLevel() const { return seaLevel_; }  // water fills lower ground up to this height

 private:
  struct Tree {
    int64_t x, z;
    int ground, height;
  };
  using Columns = std::array<int16_t, kChunkArea>;
  const Columns& HeightsOf(uint64_t seed, int32_t cx, int32_t cz);
  std::optional<Tree> TreeInCell(uint64_t seed, int64_t cellX, int64_t cellZ) const;

  TerrainTypes types_;
  int raise_;
  int seaLevel_;
  uint64_t cachedSeed_ = 0;
  std::unordered_map<ChunkPos, Columns, ChunkPosHash> heights_;  // keyed by (cx, 0, cz)
};

}  // namespace voxel
