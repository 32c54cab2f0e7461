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

// Reads cells, keeping the last chunk it found: a search reads the same few chunks over and
// over, and a map lookup per cell was most of its time.
class CellReader {
 public:
  explicit CellReader(const ChunkMap& chunks) : chunks_(chunks) {}
  const Chunk* ChunkAt(VoxelPos p) {
    const ChunkPos cp = ChunkOf(p);
    if (!known_ || !(cp == lastPos_)) {
      last_ = chunks_.Find(cp);
      lastPos_ = cp;
      known_ = true;
    }
    return last_;
  }
  bool Blocks(VoxelPos p) {
    const Chunk* c = ChunkAt(p);
    return c && BlocksMovement(c->Get(LocalIndexOf(p)));
  }

 private:
  const ChunkMap& chunks_;
  ChunkPos lastPos_{};
  const Chunk* last_ = nullptr;
  bool known_ = false;
};

std::optional<int64_t> FloorIn(CellReader& cells, int64_t x, int64_t z, double feetY,
                               const NavReach& reach) {
  const int64_t feet = static_cast<int64_t>(std::floor(feetY + 1e-4));
  const Chunk* here = cells.ChunkAt({x, feet, z});
  if (!here || !here->navReady) return std::nullopt;
  for (int64_t top = feet + reach.climb; top >= feet - reach.drop; --top) {
    if (!cells.Blocks({x, top - 1, z})) continue;
    bool free = true;
    for (int i = 0; i < reach.clearance && free; ++i)
      free = !cells.Blocks({x, top + i, z});
    if (free) return top;
  }
  return std::nullopt;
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
  CellReader cells(chunks);
  return FloorIn(cells, x, z, feetY, reach);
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

  // The four sides first: the diagonals after them need both of theirs open.
  static constexpr int kSteps[8][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                       {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  CellReader cells(chunks);
  std::optional<int64_t> side[4];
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
    for (int k = 0; k < 8; ++k) {
      const int* s = kSteps[k];
      const bool diagonal = k >= 4;
      if (diagonal) {
        // Over level ground only, and both sides open: the agent passes the corner's point.
        const std::optional<int64_t>& sx = side[s[0] > 0 ? 0 : 1];
        const std::optional<int64_t>& sz = side[s[1] > 0 ? 2 : 3];
        if (sx != at.y || sz != at.y) continue;
      }
      const std::optional<int64_t> floor =
          FloorIn(cells, at.x + s[0], at.z + s[1], double(at.y), reach);
      if (!diagonal) side[k] = floor;
      if (!floor || (diagonal && *floor != at.y)) continue;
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
