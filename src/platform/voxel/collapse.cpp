/*
 * Flood-fills through face neighbours from each cell around a removed voxel, and returns the
 * groups that never prove grounded. The removed cell is passed over explicitly, so the result is
 * the same whether or not the chunk still stores it.
 */
#include "platform/voxel/collapse.h"

#include <unordered_set>

namespace voxel {

namespace {

struct VoxelPosHash {
  size_t operator()(VoxelPos p) const {
    uint64_t h = static_cast<uint64_t>(p.x) * 0x9E3779B185EBCA87ull;
    h ^= static_cast<uint64_t>(p.y) * 0xC2B2AE3D27D4EB4Full + (h >> 7);
    h ^= static_cast<uint64_t>(p.z) * 0x165667B19E3779F9ull + (h >> 11);
    return static_cast<size_t>(h);
  }
};

bool Holds(const ChunkMap& chunks, VoxelPos p, bool& missing) {
  const Chunk* c = chunks.Find(ChunkOf(p));
  if (!c) {
    missing = true;
    return false;
  }
  const VoxelContent content = c->Get(LocalIndexOf(p)).Content();
  return content == VoxelContent::Solid || content == VoxelContent::Model;
}

}  // namespace

std::vector<VoxelPos> FindDetached(const ChunkMap& chunks, VoxelPos gone, size_t limit) {
  std::vector<VoxelPos> detached;
  std::unordered_set<VoxelPos, VoxelPosHash> seen;
  for (const VoxelPos& step : kFaceStep) {
    const VoxelPos start = gone + step;
    bool missing = false;
    // Two sides of the removed voxel may belong to one group; skipping cells already seen keeps
    // that group from being returned twice.
    if (seen.count(start) || !Holds(chunks, start, missing)) continue;
    std::vector<VoxelPos> group{start};
    std::unordered_set<VoxelPos, VoxelPosHash> inGroup{start};
    bool grounded = false;
    // The vector is both result and queue; it is indexed because push_back may reallocate it.
    for (size_t head = 0; head < group.size() && !grounded; ++head) {
      for (const VoxelPos& s : kFaceStep) {
        const VoxelPos n = group[head] + s;
        if (n == gone || inGroup.count(n)) continue;
        if (!Holds(chunks, n, missing)) {
          if (missing) grounded = true;  // unknown land beyond: assume it holds
          continue;
        }
        inGroup.insert(n);
        group.push_back(n);
        // With a limit of 1024, the 1025th cell grounds the group and ends the search, which
        // bounds its cost.
        if (group.size() > limit) grounded = true;
      }
    }
    seen.insert(group.begin(), group.end());
    if (!grounded) detached.insert(detached.end(), group.begin(), group.end());
  }
  return detached;
}

}  // namespace voxel
