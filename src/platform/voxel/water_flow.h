// Water running into cells that have been emptied.
#pragma once

#include <cstddef>

#include "platform/voxel/coords.h"

namespace voxel {

class World;

constexpr int kWaterSideLoss = 4;  // level lost per cell of sideways flow

// Fills the empty cell with water when water lies above it (full) or beside it (less by
// kWaterSideLoss), and queues it to flow on. Returns true when the cell was filled.
bool FillGapWithWater(World& world, VoxelPos cell);

// Lets queued water flow on by up to `maxCells` new cells: down first, else sideways.
size_t FlowWater(World& world, size_t maxCells);

}  // namespace voxel
