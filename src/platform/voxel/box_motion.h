// Moving an axis-aligned box through the voxel grid: the collision that the player, rigid
// bodies and loose voxels share. Only solid cells stop a box; water and model cells (torches)
// let it through.
#pragma once

#include "platform/engine/math.h"
#include "platform/voxel/chunk_map.h"

namespace voxel {

inline bool BlocksMovement(Voxel v) {
  return v.Content() == VoxelContent::Solid;
}

struct BoxMove {
  engine::Vec3d centre;   // where the box ended up
  bool blocked[3] = {};   // per axis (x, y, z): a solid cell stopped the box
  int direction[3] = {};  // the sign of the motion that was stopped
  bool Blocked() const { return blocked[0] || blocked[1] || blocked[2]; }
};

// True when the box (centre and half extents, world coordinates) overlaps a solid cell.
bool BoxOverlapsSolid(const ChunkMap& chunks, engine::Vec3d centre, engine::Vec3 half);

// Moves the box by `delta`, y first and then x and z, in steps short enough that no cell is
// skipped. A box stops flush against the first solid cell in its way. Cells the box already
// overlaps do not hold it, so a box caught in a new voxel can get out.
BoxMove MoveBox(const ChunkMap& chunks, engine::Vec3d centre, engine::Vec3 half,
                engine::Vec3d delta);

// True when the box rests on solid ground: its bottom lies on (or just above) a solid cell.
bool StandsOnSolid(const ChunkMap& chunks, engine::Vec3d centre, engine::Vec3 half);

}  // namespace voxel
