// The unbounded world's chunks, found by chunk coordinates.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>

#include "platform/voxel/chunk.h"

namespace voxel {

class ChunkMap {
 public:
  Chunk* Find(ChunkPos pos);
  const Chunk* Find(ChunkPos pos) const;
  // Adds an empty, unpopulated chunk when none exists; `created` tells which happened.
  Chunk& GetOrAdd(ChunkPos pos, bool* created = nullptr);
  std::unique_ptr<Chunk> Take(ChunkPos pos);  // removes and hands over; null when absent
  void Put(std::unique_ptr<Chunk> chunk);     // replaces a chunk at the same position
  void Clear() { chunks_.clear(); }
  size_t Size() const { return chunks_.size(); }

  // Voxel lookup across chunks; cells of missing chunks read as empty air.
  Voxel Get(VoxelPos p) const;

  void ForEach(const std::function<void(Chunk&)>& fn);
  void ForEach(const std::function<void(const Chunk&)>& fn) const;

 private:
  std::unordered_map<ChunkPos, std::unique_ptr<Chunk>, ChunkPosHash> chunks_;
};

}  // namespace voxel
