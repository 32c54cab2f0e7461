// Walking routes for navigation agents: an A* search over the cells an agent can stand in.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/engine/math.h"
#include "platform/voxel/chunk_map.h"

namespace voxel {

// What an agent can walk: cells it steps up and down at once, free cells it needs above ground.
struct NavReach {
  int climb = 1;
  int drop = 4;
  int clearance = 2;
};

// The feet cell's y for an agent whose feet are at `feetY` in column (x, z): the top of a
// solid cell at most `climb` above and `drop` below its feet, with `clearance` free cells over
// it. Higher floors win, so an agent walks over rather than into holes. None when there is no
// such floor or the cell's chunk is not ready for navigation.
std::optional<int64_t> NavFloor(const ChunkMap& chunks, int64_t x, int64_t z, double feetY,
                                const NavReach& reach);

struct NavPath {
  std::vector<VoxelPos> cells;  // the feet cells to walk through, in order, after the start
  bool complete = false;        // it ends at the goal; else at the reachable cell nearest to it
};

// The shortest walk from the feet cell `start` into the goal's column or to within `within`
// of it (horizontally), in steps to the eight neighbouring columns (diagonals only over level
// ground, so no corner is cut). Looks at no more than `maxNodes` cells. The same chunks and
// arguments give the same path.
NavPath FindNavPath(const ChunkMap& chunks, VoxelPos start, engine::Vec3d goal, double within,
                    const NavReach& reach, int maxNodes);

}  // namespace voxel
