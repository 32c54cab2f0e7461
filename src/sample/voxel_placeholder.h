// The game's placeholder: the companion object that the voxel world gives a single voxel (a
// damaged one, a loose one, one that shows a custom model). It shows the crack overlay and
// heals the voxel after the damage duration, returns a loose voxel to the grid once its chunk
// is far from the camera or out of view, and switches the model's renderers.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/routine.h"
#include "platform/engine/tracked.h"
#include "platform/voxel/placeholder.h"
#include "sample/chunk_handle.h"
#include "sample/model_renderer.h"

namespace sample {

// Name it in the world's placeholder template; the world then makes this one for every voxel.
class VoxelPlaceholder : public voxel::Placeholder {
 public:
  VoxelPlaceholder() = default;
  VoxelPlaceholder(const VoxelPlaceholder&) = delete;
  VoxelPlaceholder& operator=(const VoxelPlaceholder&) = delete;

  // Inherited first: resistancePointsLeft.
  engine::Ref<ModelRenderer> damageIndicator;  // the crack overlay; may be empty
  ChunkHandle chunk;                           // of the voxel, from the last hit
  // Inherited: voxelIndex, modelTemplate, modelInstance, bounds, currentRotationDegrees.
  engine::Ref<ModelMesh> modelMeshFilter;                      // the model's mesh (world-managed)
  std::vector<voxel::Color32> originalMeshColors32;            // before any tint (world-managed)
  std::vector<engine::Ref<ModelRenderer>> modelMeshRenderers;  // of the custom model
  // Inherited: rb.
  voxel::Color32& lastMivTintColor = lastTint;  // the last tint; the world writes it as lastTint
  // Inherited: recoveryTime.

  // The first renderer's box when there is one, else `bounds` moved to this position.
  voxel::SceneBounds GetWorldSpaceBounds() const override;
  ModelRenderer* modelMeshRenderer() const;  // the first of modelMeshRenderers, or none
  // This placeholder's own copy of the crack material, made from the indicator's shared one on
  // first use; none without an indicator.
  std::shared_ptr<Material> damageIndicatorMaterial();

  // After a hit the voxel survived: heals `damageDuration` + 0.1 s after the last hit.
  void StartHealthRecovery(voxel::Chunk* chunk, int index, float damageDuration) override;
  void Recover() override;  // the timed "Recover"
  // A loose voxel's return is considered `delay` plus a random part of a second from now.
  void SetCancelDynamic(float delay) override;
  // Starts watching the loose voxel's chunk; nothing when this placeholder is inactive.
  void CancelDynamic() override;
  void ToggleRenderers(bool enabled);

 protected:
  void OnDestroying() override;

 private:
  engine::Routine Consolidate();
  void ShowCracks();

  std::shared_ptr<Material> _damageIndicatorMaterial;
};

}  // namespace sample
