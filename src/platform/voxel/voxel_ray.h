// Grid traversal of a world-space ray, for aiming at voxels to break or build against.
#pragma once

#include <optional>

#include "platform/voxel/chunk_map.h"
#include "platform/voxel/rayd.h"

namespace voxel {

struct VoxelRayHit {
  VoxelPos voxel;       // the first cell with content
  VoxelPos normal;      // unit step out of the face the ray entered by; zero when it started inside
  VoxelPos adjacent;    // the empty cell in front of that face: where a placed voxel goes
  double distance = 0;  // along the ray to the entry point
  Voxel value;
};

constexpr double kMaxRayDistance = 4096.0;  // longer reaches are cut to this

// Whether the ray hits what a cell's custom model occupies (a cell of content Model); the
// traversal passes through the cell when it answers false.
struct ModelRayTest {
  bool (*hits)(const void* context, const Rayd& ray, VoxelPos cell) = nullptr;
  const void* context = nullptr;
};

struct RayOptions {
  double maxDistance = 64.0;
  bool hitLiquids = false;   // water is aimed through unless asked for
  ModelRayTest models = {};  // none: a custom model's cell is hit as a whole
};

// None for a zero or non-finite direction, or when nothing lies within reach. Cells of
// missing chunks count as empty.
std::optional<VoxelRayHit> CastRay(const ChunkMap& chunks, const Rayd& ray,
                                   RayOptions options = {});
inline std::optional<VoxelRayHit> CastRay(const ChunkMap& chunks, engine::Vec3d origin,
                                          engine::Vec3 direction, RayOptions options = {}) {
  return CastRay(chunks, Rayd(origin, direction), options);
}

}  // namespace voxel
