// A chunk of the running voxel world held by its position rather than its address.
#pragma once

#include "platform/voxel/coords.h"

namespace voxel {
class Chunk;
}

namespace sample {

// Reads as empty once the world has dropped the chunk (unloading frees chunks), so whoever
// keeps one across frames never reaches a freed chunk.
class ChunkHandle {
 public:
  ChunkHandle() = default;
  explicit ChunkHandle(const voxel::Chunk* chunk) { Reset(chunk); }

  void Reset(const voxel::Chunk* chunk = nullptr);
  // The running world's chunk at the position, or nullptr (unset, no world, dropped).
  voxel::Chunk* Get() const;
  bool IsSet() const { return set_; }
  voxel::ChunkPos Position() const { return position_; }  // meaningful while set

 private:
  bool set_ = false;
  voxel::ChunkPos position_;
};

}  // namespace sample
