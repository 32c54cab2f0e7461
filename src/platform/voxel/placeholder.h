// The companion object of a single voxel, found or made by the world for a (chunk, voxel
// index) pair: it carries the crack overlay and health recovery of a damaged voxel, the body of
// a loose voxel and the model of a voxel that shows one. The game derives its own placeholder
// from this class and names it in the placeholder template; the world only knows this base.
#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/tracked.h"
#include "platform/voxel/coords.h"
#include "platform/voxel/voxel.h"

namespace voxel {

class Chunk;
class RigidBody;

struct SceneBounds {
  engine::Vec3 centre;
  engine::Vec3 size;
};

class Placeholder : public engine::Component {
 public:
  int resistancePointsLeft = 0;  // of the damaged voxel; full again after recovery
  bool hasChunk = false;         // false: the placeholder belongs to no chunk
  ChunkPos chunkPosition;
  int voxelIndex = -1;
  std::string modelTemplate;                  // the custom model's template (world-managed)
  engine::Ref<engine::Object> modelInstance;  // (world-managed)
  SceneBounds bounds{{0, 0, 0}, {1, 1, 1}};   // relative to the placeholder's position
  float currentRotationDegrees = 0;           // of the model (world-managed)
  engine::Ref<RigidBody> rb;                  // the loose voxel's body (world-managed)
  Color32 lastTint{255, 255, 255, 15};
  double recoveryTime = 0;  // game time from which the voxel may heal

  // Crack overlay for a renderer: shown while the voxel is damaged.
  bool crackVisible = false;
  float crackAmount = 0;  // share of the resistance lost, 0..1

  // A loose (dynamic) voxel: what goes back into the grid.
  bool dynamic = false;
  Voxel looseVoxel;
  Color32 looseTint;

  // The chunk in the running world, or nullptr when there is none.
  Chunk* GetChunk() const;
  // The voxel's box in scene space.
  virtual SceneBounds GetWorldSpaceBounds() const;

  // After a hit that the voxel survived: heals `damageDuration` + 0.1 s after the last hit
  // (through the timed "Recover").
  virtual void StartHealthRecovery(Chunk* chunk, int voxelIndex, float damageDuration);
  virtual void Recover();
  // A loose voxel returns to the grid `delay` (plus up to a second) from now.
  virtual void SetCancelDynamic(float delay);
  // Back to the grid now, when this placeholder is still active.
  virtual void CancelDynamic();

 protected:
  void OnDestroying() override;
};

}  // namespace voxel
