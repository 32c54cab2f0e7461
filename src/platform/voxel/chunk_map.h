// The unbounded world's chunks, found by chunk coordinates.
#pragma once

#include <cstddef>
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
  // Room for `count` chunks, so that growing to them never rehashes the whole map in one frame.
  void Reserve(size_t count) { chunks_.reserve(count); }
  size_t Size() const { return chunks_.size(); }

  // Voxel lookup across chunks; cells of missing chunks read as empty air.
  Voxel Get(VoxelPos p) const;

  // Calls `fn(chunk)` for every chunk, in no particular order; the map must not change meanwhile.
  // A template, so that a walk made every few frames wraps nothing on the heap.
  template <class Fn>
  void ForEach(Fn&& fn) {
    for (auto& [pos, chunk] : chunks_)
      fn(*chunk);
  }
  template <class Fn>
  void ForEach(Fn&& fn) const {
    for (const auto& [pos, chunk] : chunks_)
      fn(static_cast<const Chunk&>(*chunk));
  }

 private:
  std::unordered_map<ChunkPos, std::unique_ptr<Chunk>, ChunkPosHash> chunks_;
};

}  // namespace voxel
