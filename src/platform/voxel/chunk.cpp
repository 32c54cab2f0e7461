/*
 * Stores a block of voxels either as one value or as an array with bit masks. Set is the path for
 * single edits: it expands a uniform chunk when the value differs, copies an array a reader still
 * holds, then writes the cell and its mask bits. Fill and TryCollapse lead back to the single
 * value. Tints live apart, in a list sorted by index for binary search.
 */
#include "platform/voxel/chunk.h"

#include <algorithm>
#include <cstring>

namespace voxel {

namespace {

void SetBit(uint16_t& word, int bit, bool on) {
  word = static_cast<uint16_t>(on ? word | (1u << bit) : word & ~(1u << bit));
}

// Both orientations must agree, so each bit is written twice: cell (3, 2, 5) is bit 3 of
// opaque[2][5] and bit 5 of opaqueT[2][3].
void PutCell(ChunkMasks& m, int x, int y, int z, Voxel v) {
  const bool opaque = v.Occludes(), drawn = v.IsDrawn();
  SetBit(m.opaque[y][z], x, opaque);
  SetBit(m.drawn[y][z], x, drawn);
  SetBit(m.opaqueT[y][x], z, opaque);
  SetBit(m.drawnT[y][x], z, drawn);
}

}  // namespace

Chunk::Chunk(ChunkPos position, Voxel fill) : position_(position), uniform_(fill) {}

void Chunk::Expand() {
  if (data_) return;
  data_.reset(new Voxel[kChunkVolume]);
  std::fill_n(data_.get(), kChunkVolume, uniform_);
  masks_ = std::make_unique<ChunkMasks>();
  std::memset(masks_->opaque, uniform_.Occludes() ? 0xFF : 0, sizeof(masks_->opaque));
  std::memset(masks_->drawn, uniform_.IsDrawn() ? 0xFF : 0, sizeof(masks_->drawn));
  // With every cell alike, both orientations hold the same bits, so a plain copy serves as the
  // transpose.
  std::memcpy(masks_->opaqueT, masks_->opaque, sizeof(masks_->opaque));
  std::memcpy(masks_->drawnT, masks_->drawn, sizeof(masks_->drawn));
}

void Chunk::Set(int index, Voxel v) {
  if (!data_) {
    if (v == uniform_) return;
    Expand();
  }
  Unshare();
  const uint8_t old = data_[index].flags;
  data_[index] = v;
  // Light changes far more often than content; only content and opacity touch the masks.
  if (old != v.flags && !masksStale_)
    PutCell(*masks_, IndexX(index), IndexY(index), IndexZ(index), v);
}

const ChunkMasks* Chunk::Masks() const {
  // A bulk write may have touched any cell, so all 4096 are put again; until then Set leaves the
  // masks alone.
  if (masksStale_ && data_) {
    for (int i = 0; i < kChunkVolume; ++i)
      PutCell(*masks_, IndexX(i), IndexY(i), IndexZ(i), data_[i]);
  }
  masksStale_ = false;
  return masks_.get();
}

void Chunk::Fill(Voxel v) {
  data_.reset();
  shared_ = false;
  masks_.reset();
  masksStale_ = false;
  uniform_ = v;
  tints_.clear();
}

void Chunk::CopyIfShared() {
  shared_ = false;
  // A count of one means the reader has let go, so the array can be written in place.
  if (data_.use_count() <= 1) return;
  std::shared_ptr<Voxel[]> own(new Voxel[kChunkVolume]);
  std::copy_n(data_.get(), kChunkVolume, own.get());
  data_ = std::move(own);
}

bool Chunk::TryCollapse() {
  if (!data_) return true;
  // Collapsing goes through Fill, which would lose the tints.
  if (!tints_.empty()) return false;
  const Voxel first = data_[0];
  for (int i = 1; i < kChunkVolume; ++i) {
    if (!(data_[i] == first)) return false;
  }
  Fill(first);
  return true;
}

Color32 Chunk::TintAt(int index) const {
  auto it = std::lower_bound(tints_.begin(), tints_.end(), index,
                             [](const TintEntry& e, int i) { return e.index < i; });
  return it != tints_.end() && it->index == index ? it->color : Color32::White();
}

void Chunk::SetTint(int index, Color32 color) {
  auto it = std::lower_bound(tints_.begin(), tints_.end(), index,
                             [](const TintEntry& e, int i) { return e.index < i; });
  const bool found = it != tints_.end() && it->index == index;
  if (color == Color32::White()) {
    // The array stays even when the last tint goes; TryCollapse can release it.
    if (found) tints_.erase(it);
    return;
  }
  if (found) {
    it->color = color;
  } else {
    Expand();  // a tinted cell differs from its neighbours, so the chunk is no longer uniform
    tints_.insert(it, TintEntry{static_cast<uint16_t>(index), color});
  }
}

size_t Chunk::MemoryBytes() const {
  return sizeof(Chunk) + (data_ ? sizeof(Voxel) * kChunkVolume + sizeof(ChunkMasks) : 0) +
         tints_.capacity() * sizeof(TintEntry);
}

}  // namespace voxel
