// The floating-origin pivot: scene positions are world positions minus the pivot in x and z,
// so single-precision scene maths stays exact near the player however far the world reaches.
#pragma once

#include "platform/engine/math.h"

namespace voxel {

class FloatingOrigin {
 public:
  // Re-centres once the player is farther than this from the pivot, in x or z.
  explicit FloatingOrigin(double recentreDistance = 1024.0);

  engine::Vec3d pivot() const { return pivot_; }  // y is always 0
  void SetPivot(engine::Vec3d pivot);             // snapped to whole chunks; y ignored

  engine::Vec3 ToScene(engine::Vec3d world) const;
  engine::Vec3d ToWorld(engine::Vec3 scene) const;

  // Moves the pivot to the player's chunk when the player has strayed too far. Returns the
  // scene-space shift to add to every scene object (zero when nothing moved).
  // NOTE: the runtime must apply the shift to everything positioned in scene space.
  engine::Vec3 Follow(engine::Vec3d playerWorld);

 private:
  double recentreDistance_;
  engine::Vec3d pivot_;
};

}  // namespace voxel
