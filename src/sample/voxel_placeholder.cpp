#include "sample/voxel_placeholder.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/runtime.h"
#include "platform/voxel/voxel_world.h"

namespace sample {

namespace {

constexpr float kNearSquared = 10000;   // a loose voxel's chunk closer than 100 units keeps it
constexpr double kRecoverMargin = 0.1;  // so the timed call lands after recoveryTime
constexpr int kCrackStages = 4;         // crack textures "crack1" (light) to "crack4"

}  // namespace

voxel::SceneBounds VoxelPlaceholder::GetWorldSpaceBounds() const {
  if (const ModelRenderer* r = modelMeshRenderer()) return r->WorldBounds();
  return {Owner().WorldPosition() + bounds.centre, bounds.size};
}

ModelRenderer* VoxelPlaceholder::modelMeshRenderer() const {
  return modelMeshRenderers.empty() ? nullptr : modelMeshRenderers.front().Get();
}

std::shared_ptr<Material> VoxelPlaceholder::damageIndicatorMaterial() {
  ModelRenderer* indicator = damageIndicator.Get();
  if (!_damageIndicatorMaterial && indicator) {
    _damageIndicatorMaterial = indicator->sharedMaterial
                                   ? std::make_shared<Material>(*indicator->sharedMaterial)
                                   : std::make_shared<Material>();
    indicator->sharedMaterial = _damageIndicatorMaterial;
  }
  return _damageIndicatorMaterial;
}

void VoxelPlaceholder::StartHealthRecovery(voxel::Chunk* hitChunk, int index,
                                           float damageDuration) {
  chunk.Reset(hitChunk);
  hasChunk = hitChunk != nullptr;  // the world's own view of the same chunk
  if (hitChunk) chunkPosition = hitChunk->position();
  voxelIndex = index;
  recoveryTime = Rt().Time().time + damageDuration;
  CancelCalls("Recover");
  CallLater("Recover", damageDuration + kRecoverMargin);
  // The world marks the cracks just before it asks for recovery; it knows no indicator.
  if (crackVisible) ShowCracks();
}

void VoxelPlaceholder::ShowCracks() {
  ModelRenderer* indicator = damageIndicator.Get();
  if (!indicator) return;
  indicator->shown = true;
  const int stage =
      std::clamp(static_cast<int>(std::ceil(crackAmount * kCrackStages)), 1, kCrackStages);
  damageIndicatorMaterial()->texture = "crack" + std::to_string(stage);
}

void VoxelPlaceholder::Recover() {
  if (Rt().Time().time < recoveryTime) return;
  const voxel::VoxelWorld* world = voxel::VoxelWorld::Current();
  if (const voxel::Chunk* c = chunk.Get();
      c && world && voxelIndex >= 0 && voxelIndex < voxel::kChunkVolume) {
    const voxel::Voxel v = c->Get(voxelIndex);
    if (v.HasContent()) resistancePointsLeft = world->catalogue().Get(v.type).resistance;
  }
  if (ModelRenderer* indicator = damageIndicator.Get()) indicator->shown = false;
  crackVisible = false;  // the world's crack record, which renderers read too
  crackAmount = 0;
}

void VoxelPlaceholder::SetCancelDynamic(float delay) {
  CallLater("CancelDynamic", delay + Rt().GetRandom().Value());
}

void VoxelPlaceholder::CancelDynamic() {
  if (IsDestroyPending() || Owner().IsDestroyPending()) return;
  if (!IsEnabled() || !Owner().ActiveInHierarchy()) return;
  RunRoutine(Consolidate());
}

engine::Routine VoxelPlaceholder::Consolidate() {
  const engine::WaitSeconds wait{1};
  const engine::Ref<voxel::VoxelWorld> world = voxel::VoxelWorld::Current();
  if (!world) co_return;
  // The world always has its camera, so there is no camera to miss here.
  const ChunkHandle watched(world->GetChunk(world->ToWorld(Owner().WorldPosition()), false));
  if (!watched.IsSet()) co_return;
  for (;;) {
    voxel::VoxelWorld* w = world.Get();
    if (!w) co_return;
    // A chunk dropped while we waited lay beyond the unload distance: far, so it returns.
    if (const voxel::Chunk* c = watched.Get()) {
      const engine::Vec3 d = w->ToScene(c->WorldOrigin()) - w->ToScene(w->camera().position);
      if (d.SqrLength() < kNearSquared && w->InView(c->position())) {
        co_await wait;
        continue;
      }
    }
    w->ReturnLoose(*this);
    co_return;
  }
}

void VoxelPlaceholder::ToggleRenderers(bool enabled) {
  for (const engine::Ref<ModelRenderer>& r : modelMeshRenderers) {
    if (ModelRenderer* renderer = r.Get()) renderer->shown = enabled;
  }
}

void VoxelPlaceholder::OnDestroying() {
  voxel::Placeholder::OnDestroying();  // cancels the pending "Recover" and "CancelDynamic"
  StopRoutines();
}

}  // namespace sample
