// Rolling hills with sand, water and trees, from Perlin noise and a seed.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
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

// The highest (and, negated, lowest) ground a world's content may ask for: column heights are
// cached in 16 bits, with room above for the trees.
constexpr int kMaxGroundHeight = 30000;

// A level stretch of ground among the hills: its top cell is at `top` over the columns from
// (minX, minZ) to (maxX, maxZ), both included, and the ground eases into the hills over `blend`
// columns around it. No tree grows on it, so what is built there stands in the open.
struct LevelArea {
  int top = 0;
  int64_t minX = 0, minZ = 0, maxX = -1, maxZ = -1;  // no columns while max < min
  int blend = 0;
  bool Empty() const { return maxX < minX || maxZ < minZ; }
  // The area over the columns whose corners hold (fromX, fromZ) and (toX, toZ); a negative
  // blend counts as none.
  static LevelArea Spanning(int top, double fromX, double fromZ, double toX, double toZ,
                            int blend) {
    LevelArea a;
    a.top = top;
    a.minX = static_cast<int64_t>(std::floor(fromX));
    a.minZ = static_cast<int64_t>(std::floor(fromZ));
    a.maxX = static_cast<int64_t>(std::floor(toX));
    a.maxZ = static_cast<int64_t>(std::floor(toZ));
    a.blend = std::max(0, blend);
    return a;
  }
};

// Not thread-safe: it caches column heights between calls.
class PerlinTerrain : public ChunkGenerator {
 public:
  static constexpr int kSeaLevel = 24;  // the top cell of the sea

  explicit PerlinTerrain(TerrainTypes types, LevelArea level = {}) : types_(types), level_(level) {}
  GeneratedTraits Generate(uint64_t seed, ChunkPos pos, VoxelWriter& out) override;

  int SurfaceHeight(uint64_t seed, int64_t x, int64_t z) const;  // topmost ground cell
  int SeaLevel() const { return kSeaLevel; }  // water fills lower ground up to this height

 private:
  struct Tree {
    int64_t x, z;
    int ground, height;
  };
  using Columns = std::array<int16_t, kChunkArea>;
  const Columns& HeightsOf(uint64_t seed, int32_t cx, int32_t cz);
  std::optional<Tree> TreeInCell(uint64_t seed, int64_t cellX, int64_t cellZ) const;

  int HillHeight(uint64_t seed, int64_t x, int64_t z) const;
  // How far (x, z) lies outside the level area, in columns; 0 inside it.
  double OutsideLevel(int64_t x, int64_t z) const;

  TerrainTypes types_;
  LevelArea level_;
  uint64_t cachedSeed_ = 0;
  std::unordered_map<ChunkPos, Columns, ChunkPosHash> heights_;  // keyed by (cx, 0, cz)
};

}  // namespace voxel
