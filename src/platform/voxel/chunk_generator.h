// Terrain generation behind a callback: a generator writes cells, never touching storage.
#pragma once

#include <cstdint>

#include "platform/voxel/coords.h"

namespace voxel {

// Where a generator writes one chunk. Cells it leaves alone stay air.
class VoxelWriter {
 public:
  virtual ~VoxelWriter() = default;
  virtual void Fill(VoxelTypeId type) = 0;  // the whole chunk; cheap, keeps it uniform
  virtual void Set(int x, int y, int z, VoxelTypeId type) = 0;  // local coordinates 0..15
};

struct GeneratedTraits {
  bool aboveSurface = false;  // nothing of the terrain reaches into this chunk
};

// Must give the same cells for the same seed and position every time, in any order of calls.
class ChunkGenerator {
 public:
  virtual ~ChunkGenerator() = default;
  virtual GeneratedTraits Generate(uint64_t seed, ChunkPos pos, VoxelWriter& out) = 0;
};

}  // namespace voxel
