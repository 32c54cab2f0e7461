// A 16x16x16 block of voxels: uniform chunks hold one value, mixed ones a voxel array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/voxel/coords.h"
#include "platform/voxel/voxel.h"

namespace voxel {

// Which cells hide the faces of their neighbours (opaque) and which are drawn (solid or
// liquid), one bit a cell, in two orientations so that every face direction reads whole rows.
// Kept with the chunk and updated on each edit, so meshing never derives them from the voxels.
struct ChunkMasks {
  uint16_t opaque[kChunkSize][kChunkSize];   // [y][z], bit x
  uint16_t drawn[kChunkSize][kChunkSize];    // [y][z], bit x
  uint16_t opaqueT[kChunkSize][kChunkSize];  // [y][x], bit z
  uint16_t drawnT[kChunkSize][kChunkSize];   // [y][x], bit z
};

struct TintEntry {
  uint16_t index;  // voxel index in the chunk
  Color32 color;
};

class Chunk {
 public:
  explicit Chunk(ChunkPos position, Voxel fill = {});

  ChunkPos position() const { return position_; }
  engine::Vec3d WorldOrigin() const { return ChunkOrigin(position_); }

  Voxel Get(int index) const { return data_ ? data_[index] : uniform_; }
  Voxel Get(int x, int y, int z) const { return Get(VoxelIndex(x, y, z)); }
  void Set(int index, Voxel v);  // expands a uniform chunk when v differs
  void Fill(Voxel v);            // every cell becomes v; drops the array and the tints
  bool TryCollapse();            // back to uniform when every cell is equal and untinted

  bool IsUniform() const { return data_ == nullptr; }
  Voxel UniformValue() const { return uniform_; }    // meaningful only while uniform
  const Voxel* Data() const { return data_.get(); }  // null while uniform
  void Expand();                                     // gives a uniform chunk its array
  // NOTE: for bulk writers (loading): expands and hands out the array. Writes through it
  // skip the uniform bookkeeping, so call TryCollapse afterwards if that matters.
  Voxel* MutableData() {
    Expand();
    Unshare();
    masksStale_ = true;
    return data_.get();
  }
  // The voxel array as it is now, for a reader on another thread (a save written in the
  // background); null while uniform. The chunk's next write copies the array first, so the
  // reader's stays unchanged. NOTE: take it, and let go of it, on the thread that edits.
  std::shared_ptr<const Voxel[]> ShareData() const {
    shared_ = data_ != nullptr;
    return data_;
  }
  // The cell masks; null while uniform. Not safe against a concurrent MutableData writer.
  const ChunkMasks* Masks() const;

  // Tints are sparse: most voxels carry none (white).
  Color32 TintAt(int index) const;
  void SetTint(int index, Color32 color);  // white removes the entry
  const std::vector<TintEntry>& Tints() const { return tints_; }

  size_t MemoryBytes() const;  // this object plus what it owns on the heap

  bool aboveSurface = false;    // lies wholly above the terrain's surface
  bool populated = false;       // its content has been generated or loaded
  bool rendered = false;        // a mesh has been built from it
  bool modified = false;        // edited since generation: saved with the world
  bool navReady = false;        // set by the navigation layer once its mesh is built
  void* sceneHandle = nullptr;  // the runtime's scene object for this chunk, not owned

 private:
  ChunkPos position_;
  void Unshare() {
    if (shared_) CopyIfShared();
  }
  void CopyIfShared();

  Voxel uniform_;
  std::shared_ptr<Voxel[]> data_;
  mutable bool shared_ = false;        // the array was handed out and may still be read
  std::vector<TintEntry> tints_;       // sorted by index
  std::unique_ptr<ChunkMasks> masks_;  // with data_
  mutable bool masksStale_ = false;    // written through MutableData since the last Masks
};

}  // namespace voxel
