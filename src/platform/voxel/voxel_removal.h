// The one routine through which voxels leave the world, with its hook slots.
#pragma once

#include <functional>

#include "platform/voxel/coords.h"
#include "platform/voxel/voxel.h"

namespace voxel {

class World;

enum class RemovalCause {
  Direct,    // broken by the player or by code
  Damage,    // its resistance ran out
  Loose,     // turned into a loose physics voxel
  Collapse,  // lost its support when a collapse type below it went
};

struct RemovedVoxel {
  VoxelPos pos;
  Voxel voxel;  // as it was before removal
  Color32 tint;
  RemovalCause cause = RemovalCause::Direct;
};

// Filled by the runtime and the game; empty slots are skipped.
struct RemovalSlots {
  std::function<void(const RemovedVoxel&)> beforeRemoval;  // event: the voxel is still there
  std::function<void(const RemovedVoxel&)> afterRemoval;   // event: cleared, lit and remeshed
  std::function<void(const RemovedVoxel&)> loosened;       // a collapse frees it: spawn its body
  std::function<void(const RemovedVoxel&)> removed;        // the hook, last of all
};

// In this order: a cell without content ends it (false, no slot runs); the before-removal
// event; the cell is cleared, leaving the type's replacement; light and meshes of the chunk
// and its neighbours are refreshed; the chunk is recorded as modified; the after-removal
// event; water around flows into the gap; a collapse type brings down what it held up; the
// removal hook. Missing chunks are never created.
bool RemoveVoxel(World& world, VoxelPos pos, RemovalCause cause = RemovalCause::Direct);

// Frees a voxel as a loose physics voxel: the `loosened` slot, then the removal routine.
bool MakeLoose(World& world, VoxelPos pos);

// Puts a loose voxel back into the grid at the first free cell at or above `where` (up to
// 16 cells up). Returns false when none was free or the position is outside the world.
bool ReturnLoose(World& world, engine::Vec3d where, Voxel voxel, Color32 tint);

}  // namespace voxel
