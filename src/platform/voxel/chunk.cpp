#include "platform/voxel/chunk.h"

#include <algorithm>

namespace voxel {

Chunk::Chunk(ChunkPos position, Voxel fill) : position_(position), uniform_(fill) {}

void Chunk::Expand() {
  if (data_) return;
  data_.reset(new Voxel[kChunkVolume]);
  std::fill_n(data_.get(), kChunkVolume, uniform_);
}

void Chunk::Set(int index, Voxel v) {
  if (!data_) {
    if (v == uniform_) return;
    Expand();
  }
  data_[index] = v;
}

void Chunk::Fill(Voxel v) {
  data_.reset();
  uniform_ = v;
  tints_.clear();
}

bool Chunk::TryCollapse() {
  if (!data_) return true;
  if (!tints_.empty()) return false;
  const Voxel first = data_[0];
  for (int i = 1; i < kChunkVolume; ++i) {
    if (!(data_[i] == first)) return false;
  }
  uniform_ = first;
  data_.reset();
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
  return sizeof(Chunk) + (data_ ? sizeof(Voxel) * kChunkVolume : 0) +
         tints_.capacity() * sizeof(TintEntry);
}

}  // namespace voxel
