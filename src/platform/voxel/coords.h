// Integer positions of voxels and chunks, and their conversions from world coordinates.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/engine/math.h"
#include "platform/voxel/voxel.h"

namespace voxel {

struct ChunkPos {
  int32_t x = 0, y = 0, z = 0;
  friend bool operator==(ChunkPos, ChunkPos) = default;
  friend ChunkPos operator+(ChunkPos a, ChunkPos b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
};

struct ChunkPosHash {
  size_t operator()(ChunkPos p) const {
    uint64_t h = static_cast<uint32_t>(p.x) * 0x9E3779B185EBCA87ull;
    h ^= static_cast<uint32_t>(p.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= static_cast<uint32_t>(p.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

// The chunk coordinates inside the world's limit (below): a neighbour's coordinate, and the
// voxel coordinate of any cell, can then be formed without overflow.
constexpr int32_t kMaxChunkCoord = (1 << 30) - 1;
inline bool InWorld(ChunkPos c) {
  auto in = [](int32_t v) { return v >= -kMaxChunkCoord - 1 && v <= kMaxChunkCoord; };
  return in(c.x) && in(c.y) && in(c.z);
}

// A voxel cell in the whole world; its world-space box is [x, x+1) and so on.
struct VoxelPos {
  int64_t x = 0, y = 0, z = 0;
  friend bool operator==(VoxelPos, VoxelPos) = default;
  friend VoxelPos operator+(VoxelPos a, VoxelPos b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
};

// Beyond this many voxels from the origin a chunk coordinate no longer fits 32 bits.
constexpr double kWorldLimit = 17179869184.0;  // 2^34

// A cell of the world: its chunk lies inside the world (a wider coordinate would wrap when its
// chunk coordinate is formed).
inline bool InWorld(VoxelPos p) {
  constexpr int64_t lo = -int64_t{1} << 34, hi = (int64_t{1} << 34) - 1;
  return p.x >= lo && p.x <= hi && p.y >= lo && p.y <= hi && p.z >= lo && p.z <= hi;
}

inline ChunkPos ChunkOf(VoxelPos p) {
  return {static_cast<int32_t>(p.x >> 4), static_cast<int32_t>(p.y >> 4),
          static_cast<int32_t>(p.z >> 4)};
}
inline int LocalIndexOf(VoxelPos p) {
  return VoxelIndex(static_cast<int>(p.x & 15), static_cast<int>(p.y & 15),
                    static_cast<int>(p.z & 15));
}
inline VoxelPos VoxelOfChunk(ChunkPos c, int index) {
  return {int64_t{c.x} * kChunkSize + IndexX(index), int64_t{c.y} * kChunkSize + IndexY(index),
          int64_t{c.z} * kChunkSize + IndexZ(index)};
}
// World position of the chunk's lowest corner.
inline engine::Vec3d ChunkOrigin(ChunkPos c) {
  return {double(c.x) * kChunkSize, double(c.y) * kChunkSize, double(c.z) * kChunkSize};
}
inline engine::Vec3d VoxelCentre(VoxelPos p) {
  return {double(p.x) + 0.5, double(p.y) + 0.5, double(p.z) + 0.5};
}

// The cell holding a world position; none for NaN or positions outside the world's range.
inline std::optional<VoxelPos> VoxelAtWorld(engine::Vec3d w) {
  if (!(std::fabs(w.x) < kWorldLimit && std::fabs(w.y) < kWorldLimit &&
        std::fabs(w.z) < kWorldLimit)) {
    return std::nullopt;
  }
  return VoxelPos{static_cast<int64_t>(std::floor(w.x)), static_cast<int64_t>(std::floor(w.y)),
                  static_cast<int64_t>(std::floor(w.z))};
}

// The six face directions, in the order meshes and neighbour tables use.
enum Face : uint8_t { kPosX = 0, kNegX, kPosY, kNegY, kPosZ, kNegZ };
constexpr int kFaceCount = 6;
constexpr VoxelPos kFaceStep[kFaceCount] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                            {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
constexpr ChunkPos kChunkStep[kFaceCount] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                             {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};

}  // namespace voxel
