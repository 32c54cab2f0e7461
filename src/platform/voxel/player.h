// The player in the voxel world: a box with a position in world coordinates, a view direction,
// walking, jumping and gravity, stopped by solid voxels.
#pragma once

#include "platform/engine/math.h"
#include "platform/voxel/chunk_map.h"

namespace voxel {

class Player {
 public:
  static constexpr engine::Vec3 kHalfSize{0.3f, 0.9f, 0.3f};

  engine::Vec3d position;  // the middle of the feet, world coordinates
  float yawDegrees = 0;    // turns left about +y; 0 looks along -z
  float pitchDegrees = 0;  // up is positive, kept within -89..89
  engine::Vec3d velocity;
  bool onGround = false;

  // Controls, set by a controller every frame.
  engine::Vec2 moveInput;  // x: right, y: forward, each -1..1
  bool jump = false;       // jumps when on the ground
  bool gravity = true;     // off: the player floats where it is put

  float walkSpeed = 4.5f;  // voxels per second
  float jumpSpeed = 7.5f;
  float eyeHeight = 1.6f;  // above the feet

  engine::Vec3d Eye() const { return {position.x, position.y + eyeHeight, position.z}; }
  engine::Vec3d Centre() const { return {position.x, position.y + kHalfSize.y, position.z}; }
  void Teleport(engine::Vec3d feet);
  void Look(float yawDegrees, float pitchDegrees);
  // True when the cell overlaps the player's box: nothing may be placed there.
  bool Occupies(VoxelPos cell) const { return Overlaps(cell, cell); }
  // True when the box of cells from `lo` to `hi` (both included) overlaps the player's box.
  bool Overlaps(VoxelPos lo, VoxelPos hi) const;

  // One step of walking, jumping, gravity and collisions. The player waits in place while the
  // chunk it stands in has not been generated, so it never falls through missing ground. It
  // climbs ledges of one voxel while walking on the ground.
  void Step(const ChunkMap& chunks, double dt, double gravityAcceleration);
};

}  // namespace voxel
