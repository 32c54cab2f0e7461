/*
 * Remembers a chunk by position and looks it up in the current world on every Get, so each result
 * is fresh.
 */
#include "sample/chunk_handle.h"

#include "platform/voxel/voxel_world.h"

namespace sample {

void ChunkHandle::Reset(const voxel::Chunk* chunk) {
  set_ = chunk != nullptr;
  position_ = chunk ? chunk->position() : voxel::ChunkPos{};
}

voxel::Chunk* ChunkHandle::Get() const {
  voxel::VoxelWorld* world = voxel::VoxelWorld::Current();
  return set_ && world ? world->world().FindChunk(position_) : nullptr;
}

}  // namespace sample
