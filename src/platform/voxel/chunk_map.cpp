/*
 * Owns the chunks in a hash map; lookups hand out plain pointers, while Take and Put move
 * ownership out and in.
 */
#include "platform/voxel/chunk_map.h"

namespace voxel {

Chunk* ChunkMap::Find(ChunkPos pos) {
  auto it = chunks_.find(pos);
  return it == chunks_.end() ? nullptr : it->second.get();
}

const Chunk* ChunkMap::Find(ChunkPos pos) const {
  auto it = chunks_.find(pos);
  return it == chunks_.end() ? nullptr : it->second.get();
}

Chunk& ChunkMap::GetOrAdd(ChunkPos pos, bool* created) {
  auto [it, inserted] = chunks_.try_emplace(pos);
  // A new key starts with a null pointer, filled at once because ForEach dereferences every entry.
  if (inserted) it->second = std::make_unique<Chunk>(pos);
  if (created) *created = inserted;
  return *it->second;
}

std::unique_ptr<Chunk> ChunkMap::Take(ChunkPos pos) {
  auto it = chunks_.find(pos);
  if (it == chunks_.end()) return nullptr;
  std::unique_ptr<Chunk> out = std::move(it->second);
  chunks_.erase(it);
  return out;
}

void ChunkMap::Put(std::unique_ptr<Chunk> chunk) {
  // The key is the chunk's own position, so the chunk must not be null; one already stored there
  // is destroyed, leaving pointers from Find dangling.
  const ChunkPos pos = chunk->position();
  chunks_[pos] = std::move(chunk);
}

Voxel ChunkMap::Get(VoxelPos p) const {
  const Chunk* c = Find(ChunkOf(p));
  return c ? c->Get(LocalIndexOf(p)) : Voxel{};
}

}  // namespace voxel
