/*
 * Ties a placeholder to its chunk by position instead of by pointer, so each use looks the chunk
 * up anew and gets null once it is gone. Healing and the return of a loose voxel run as delayed
 * calls known by name, which destruction cancels.
 */
#include "platform/voxel/placeholder.h"

#include "platform/engine/runtime.h"
#include "platform/voxel/voxel_world.h"

namespace voxel {

Chunk* Placeholder::GetChunk() const {
  VoxelWorld* w = VoxelWorld::Current();
  return w && hasChunk ? w->world().FindChunk(chunkPosition) : nullptr;
}

SceneBounds Placeholder::GetWorldSpaceBounds() const {
  return {Owner().WorldPosition() + bounds.centre, bounds.size};
}

void Placeholder::StartHealthRecovery(Chunk* chunk, int index, float damageDuration) {
  hasChunk = chunk != nullptr;
  if (chunk) chunkPosition = chunk->position();
  voxelIndex = index;
  recoveryTime = Rt().Time().time + damageDuration;
  CancelCalls("Recover");
  // Each hit replaces the pending call, and the extra 0.1 s puts it past recoveryTime: a hit at 10
  // with a duration of 3 sets 13, and the call is due at 13.1, so Recover's time test passes.
  CallLater("Recover", damageDuration + 0.1);
}

void Placeholder::Recover() {
  if (Rt().Time().time < recoveryTime) return;
  VoxelWorld* w = VoxelWorld::Current();
  const Chunk* chunk = GetChunk();
  if (w && chunk && voxelIndex >= 0 && voxelIndex < kChunkVolume) {
    const Voxel v = chunk->Get(voxelIndex);
    if (v.HasContent()) resistancePointsLeft = w->catalogue().Get(v.type).resistance;
  }
  crackVisible = false;
  crackAmount = 0;
}

void Placeholder::SetCancelDynamic(float delay) {
  CallLater("CancelDynamic", delay + Rt().GetRandom().Value());
}

void Placeholder::CancelDynamic() {
  if (!IsEnabled() || !Owner().ActiveInHierarchy()) return;
  if (VoxelWorld* w = VoxelWorld::Current()) w->ReturnLoose(*this);
}

void Placeholder::OnDestroying() {
  CancelCalls("Recover");
  CancelCalls("CancelDynamic");
}

}  // namespace voxel
