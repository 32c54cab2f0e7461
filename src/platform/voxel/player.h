// The player in the voxel world: a box with a position in world coordinates, a view direction,
// walking, jumping and gravity, stopped by solid voxels; swimming in water, and flying where
// the world allows it (a double jump).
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
  bool jump = false;       // held: jumps on the ground, swims up in water, rises in flight
  bool sink = false;       // held: sinks in flight
  bool gravity = true;     // off: the player floats where it is put
  bool canFly = false;     // a double jump toggles flying; off ends a flight

  float walkSpeed = 4.5f;  // voxels per second
  float jumpSpeed = 7.5f;
  float eyeHeight = 1.6f;                             // above the feet
  static constexpr float kWaterWalk = 0.5f;           // of walkSpeed, wading or swimming
  static constexpr float kSinkSpeed = 1.2f;           // voxels per second, in water at rest
  static constexpr float kSwimSpeed = 3.0f;           // upwards, Jump held in water
  static constexpr float kFlySpeed = 6.0f;            // up and down in flight
  static constexpr float kFlyWalk = 1.6f;             // of walkSpeed, in flight
  static constexpr double kDoubleJumpSeconds = 0.35;  // between the presses of a double jump
  static constexpr double kStride = 1.7;              // voxels walked per footstep

  // State, kept by Step.
  bool flying = false;
  bool inWater = false;   // the feet are in water (wading or swimming)
  bool swimming = false;  // the body is in water: it sinks slowly and Jump swims up
  int footsteps = 0;      // footsteps taken on the ground so far (one per kStride walked)
  int splashes = 0;       // times the player fell or jumped into water so far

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

 private:
  void FollowJump(double dt);                                     // a double jump toggles flying
  double Vertical(double dt, double g, bool climbingBank) const;  // the new upward speed

  bool jumpHeld_ = false;        // jump in the last step
  double sinceJumpPress_ = 1e9;  // seconds since the last press of jump
  double strideLeft_ = kStride;  // voxels to walk until the next footstep
};

}  // namespace voxel
