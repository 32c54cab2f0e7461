#include "platform/voxel/nav_path.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <unordered_map>

#include "platform/voxel/box_motion.h"

namespace voxel {

namespace {

constexpr double kDiagonal = 1.4142135623730951;
constexpr double kClimbCost = 0.5;  // per cell up or down: level detours win over hills

bool NavReadyAt(const ChunkMap& chunks, VoxelPos cell) {
  const Chunk* c = chunks.Find(ChunkOf(cell));
  return c && c->navReady;
}

bool Free(const ChunkMap& chunks, int64_t x, int64_t y, int64_t z, int cells) {
  for (int i = 0; i < cells; ++i) {
    if (BlocksMovement(chunks.Get({x, y + i, z}))) return false;
  }
  return true;
}

struct CellHash {
  size_t operator()(const VoxelPos& p) const {
    uint64_t h = static_cast<uint64_t>(p.x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(p.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= static_cast<uint64_t>(p.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return static_cast<size_t>(h);
  }
};

struct Node {
  VoxelPos cell;
  double cost;  // from the start
  int parent;   // index into the node list; -1 for the start
  bool closed;
};

struct Open {
  double estimate;  // cost + remaining estimate
  double remaining;
  int order;  // ties go to the earlier cell, so the search is the same every time
  int node;
  bool operator>(const Open& o) const {
    if (estimate != o.estimate) return estimate > o.estimate;
    if (remaining != o.remaining) return remaining > o.remaining;
    return order > o.order;
  }
};

}  // namespace

std::optional<int64_t> NavFloor(const ChunkMap& chunks, int64_t x, int64_t z, double feetY,
                                const NavReach& reach) {
  const int64_t feet = static_cast<int64_t>(std::floor(feetY + 1e-4));
  if (!NavReadyAt(chunks, {x, feet, z})) return std::nullopt;
  for (int64_t top = feet + reach.climb; top >= feet - reach.drop; --top) {
    if (BlocksMovement(chunks.Get({x, top - 1, z})) && Free(chunks, x, top, z, reach.clearance)) {
      return top;
    }
  }
  return std::nullopt;
}

NavPath FindNavPath(const ChunkMap& chunks, VoxelPos start, engine::Vec3d goal, double within,
                    const NavReach& reach, int maxNodes) {
  const int64_t goalX = static_cast<int64_t>(std::floor(goal.x));
  const int64_t goalZ = static_cast<int64_t>(std::floor(goal.z));
  auto away = [&](VoxelPos c) { return std::hypot(c.x + 0.5 - goal.x, c.z + 0.5 - goal.z); };
  auto arrived = [&](VoxelPos c) { return (c.x == goalX && c.z == goalZ) || away(c) <= within; };
  // Octile distance to the goal's column, less what `within` forgives: never more than the
  // walk still needed.
  auto estimate = [&](VoxelPos c) {
    const double dx = std::fabs(double(c.x - goalX)), dz = std::fabs(double(c.z - goalZ));
    const double octile = std::max(dx, dz) + (kDiagonal - 1) * std::min(dx, dz);
    return std::max(0.0, octile - within);
  };

  std::vector<Node> nodes{{start, 0, -1, false}};
  std::unordered_map<VoxelPos, int, CellHash> known{{start, 0}};
  std::priority_queue<Open, std::vector<Open>, std::greater<Open>> open;
  int order = 0;
  open.push({estimate(start), estimate(start), order++, 0});
  int best = 0, found = -1, looked = 0;

  static constexpr int kSteps[8][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                       {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  while (!open.empty() && looked < maxNodes) {
    const Open top = open.top();
    open.pop();
    if (nodes[top.node].closed) continue;
    nodes[top.node].closed = true;
    ++looked;
    const VoxelPos at = nodes[top.node].cell;
    if (arrived(at)) {
      found = top.node;
      break;
    }
    if (std::make_pair(away(at), nodes[top.node].cost) <
        std::make_pair(away(nodes[best].cell), nodes[best].cost)) {
      best = top.node;
    }
    for (const auto& s : kSteps) {
      const bool diagonal = s[0] != 0 && s[1] != 0;
      const std::optional<int64_t> floor =
          NavFloor(chunks, at.x + s[0], at.z + s[1], double(at.y), reach);
      if (!floor) continue;
      if (diagonal) {
        // Over level ground only, and both sides open: the agent passes the corner's point.
        if (*floor != at.y || NavFloor(chunks, at.x + s[0], at.z, double(at.y), reach) != at.y ||
            NavFloor(chunks, at.x, at.z + s[1], double(at.y), reach) != at.y) {
          continue;
        }
      }
      const VoxelPos next{at.x + s[0], *floor, at.z + s[1]};
      const double cost = nodes[top.node].cost + (diagonal ? kDiagonal : 1.0) +
                          kClimbCost * std::fabs(double(*floor - at.y));
      auto [it, added] = known.try_emplace(next, static_cast<int>(nodes.size()));
      if (added) {
        nodes.push_back({next, cost, top.node, false});
      } else if (nodes[it->second].closed || cost >= nodes[it->second].cost) {
        continue;
      } else {
        nodes[it->second].cost = cost;
        nodes[it->second].parent = top.node;
      }
      open.push({cost + estimate(next), estimate(next), order++, it->second});
    }
  }

  NavPath path;
  path.complete = found >= 0;
  for (int n = path.complete ? found : best; n > 0; n = nodes[n].parent)
    path.cells.push_back(nodes[n].cell);
  std::reverse(path.cells.begin(), path.cells.end());
  return path;
}

}  // namespace voxel
