// Sun light by column and torch light by flood fill, kept current as voxels change.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/voxel/chunk_map.h"
#include "platform/voxel/remesh_set.h"
#include "platform/voxel/voxel_catalogue.h"

namespace voxel {

// Sun falls straight down: 15 under open sky (a missing chunk above counts as sky), less by
// each cell's opacity, none below an opaque cell. Torch light spreads to the six neighbours,
// losing one level per step (more through cloudy cells), and never enters opaque cells.
class LightEngine {
 public:
  LightEngine(ChunkMap& chunks, const VoxelCatalogue& catalogue);

  // The voxel at `p` was `before` and now holds its new value (light bytes as they were).
  void OnVoxelChanged(VoxelPos p, Voxel before, RemeshSet& dirty);
  // Lights a chunk that was just generated or loaded, and what it changes below and around.
  void LightNewChunk(Chunk& chunk, RemeshSet& dirty);
  // Recomputes the chunk's light from scratch (and what spreads from it).
  void RelightChunk(Chunk& chunk, RemeshSet& dirty);

  uint8_t EmissionOf(VoxelTypeId type) const { return emission_[type]; }

 private:
  struct Node {
    VoxelPos pos;
    uint8_t level;
  };

  Chunk* Lookup(ChunkPos c);
  bool Read(VoxelPos p, Voxel& out);  // false when the chunk is missing
  void Write(VoxelPos p, Voxel v, RemeshSet& dirty);
  uint8_t SunEnteringFromAbove(VoxelPos p);
  void UpdateSunColumn(VoxelPos top, uint8_t incoming, RemeshSet& dirty);
  void SunForChunk(Chunk& chunk, RemeshSet& dirty);
  void SeedBordersAndEmitters(Chunk& chunk, RemeshSet& dirty);
  void RemoveTorch(RemeshSet& dirty);
  void SpreadTorch(RemeshSet& dirty);

  ChunkMap& chunks_;
  std::array<uint8_t, 256> emission_{};
  Chunk* cached_ = nullptr;
  ChunkPos cachedPos_{};
  std::vector<Node> removeQueue_;  // reused between calls
  std::vector<VoxelPos> addQueue_;
};

inline uint8_t SunThrough(uint8_t incoming, Voxel v) {
  const uint8_t o = v.Opacity();
  if (o >= kOpaque) return 0;
  return incoming > o ? static_cast<uint8_t>(incoming - o) : 0;
}

}  // namespace voxel
