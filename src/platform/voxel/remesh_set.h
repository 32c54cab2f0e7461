// The chunks whose meshes an edit or a light change has made stale, without duplicates.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/voxel/coords.h"

namespace voxel {

class RemeshSet {
 public:
  void Add(ChunkPos p) {
    if (std::find(items_.begin(), items_.end(), p) == items_.end()) items_.push_back(p);
  }
  // The cell's chunk, and each face neighbour whose shared border holds the cell.
  void AddCell(VoxelPos cell) {
    const ChunkPos c = ChunkOf(cell);
    Add(c);
    const int lx = static_cast<int>(cell.x & 15), ly = static_cast<int>(cell.y & 15),
              lz = static_cast<int>(cell.z & 15);
    if (lx == 0) Add({c.x - 1, c.y, c.z});
    if (lx == 15) Add({c.x + 1, c.y, c.z});
    if (ly == 0) Add({c.x, c.y - 1, c.z});
    if (ly == 15) Add({c.x, c.y + 1, c.z});
    if (lz == 0) Add({c.x, c.y, c.z - 1});
    if (lz == 15) Add({c.x, c.y, c.z + 1});
  }
  bool Contains(ChunkPos p) const {
    return std::find(items_.begin(), items_.end(), p) != items_.end();
  }
  const std::vector<ChunkPos>& Items() const { return items_; }
  bool Empty() const { return items_.empty(); }
  void Clear() { items_.clear(); }

 private:
  std::vector<ChunkPos> items_;  // few entries per edit, so a linear search wins
};

}  // namespace voxel
