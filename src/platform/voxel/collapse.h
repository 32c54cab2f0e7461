// Finding the voxels that lose their hold when a voxel goes.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/voxel/chunk_map.h"

namespace voxel {

// A group larger than this counts as part of the ground.
constexpr size_t kCollapseGroupLimit = 1024;

// The solid or model voxels next to `gone` that no longer connect to the ground: groups of
// at most `limit` cells that touch no missing chunk. Liquids hold nothing up.
std::vector<VoxelPos> FindDetached(const ChunkMap& chunks, VoxelPos gone,
                                   size_t limit = kCollapseGroupLimit);

}  // namespace voxel
