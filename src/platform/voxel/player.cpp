#include "platform/voxel/player.h"

#include <algorithm>
#include <cmath>

#include "platform/voxel/box_motion.h"

namespace voxel {

namespace {
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr double kMaxFallSpeed = 50;
constexpr double kWaterGravity = 0.15;  // of gravity, on a body in water
constexpr double kWaterDrag = 6;        // per second: a fall into water slows to sinking
constexpr double kSplashSpeed = 2;      // a body entering water faster than this splashes
constexpr double kBankReach = 0.6;      // a swimmer climbs a bank until its feet are this high

bool LiquidAt(const ChunkMap& chunks, double x, double y, double z) {
  const std::optional<VoxelPos> cell = VoxelAtWorld({x, y, z});
  return cell && chunks.Get(*cell).IsLiquid();
}

// True when some cell of the box's horizontal slice at height y holds water.
bool SliceInLiquid(const ChunkMap& chunks, engine::Vec3d c, double y) {
  const engine::Vec3 h = Player::kHalfSize;
  for (double x : {c.x - h.x, c.x + h.x})
    for (double z : {c.z - h.z, c.z + h.z})
      if (LiquidAt(chunks, x, y, z)) return true;
  return false;
}
}  // namespace

void Player::Teleport(engine::Vec3d feet) {
  position = feet;
  velocity = {};
  onGround = false;
}

void Player::Look(float yaw, float pitch) {
  yawDegrees = std::fmod(yaw, 360.0f);
  pitchDegrees = std::clamp(pitch, -89.0f, 89.0f);
}

bool Player::Overlaps(VoxelPos lo, VoxelPos hi) const {
  const engine::Vec3d c = Centre();
  auto overlaps = [](double a, double b, int64_t first, int64_t last) {
    return a < double(last + 1) && b > double(first);
  };
  return overlaps(c.x - kHalfSize.x, c.x + kHalfSize.x, lo.x, hi.x) &&
         overlaps(c.y - kHalfSize.y, c.y + kHalfSize.y, lo.y, hi.y) &&
         overlaps(c.z - kHalfSize.z, c.z + kHalfSize.z, lo.z, hi.z);
}

void Player::Step(const ChunkMap& chunks, double dt, double g) {
  if (!(dt > 0)) return;
  const std::optional<VoxelPos> cell = VoxelAtWorld(position);
  const Chunk* here = cell ? chunks.Find(ChunkOf(*cell)) : nullptr;
  const Chunk* below = cell ? chunks.Find(ChunkOf(*cell + VoxelPos{0, -1, 0})) : nullptr;
  if (!here || !here->populated || !below || !below->populated) return;

  // Walking: forward is the view direction flattened, right is 90 degrees clockwise of it.
  const double yaw = yawDegrees * kDegToRad;
  const double fx = -std::sin(yaw), fz = -std::cos(yaw);
  const double rx = std::cos(yaw), rz = -std::sin(yaw);
  FollowJump(dt);
  engine::Vec3d c = Centre();
  const bool wasInWater = inWater;
  inWater = SliceInLiquid(chunks, c, position.y + 0.05);
  swimming = inWater && SliceInLiquid(chunks, c, c.y);
  // At the water's edge, the feet just out of it: a swimmer climbing a bank.
  const bool atWater = inWater || SliceInLiquid(chunks, c, position.y - kBankReach);
  const double speed = walkSpeed * (flying ? kFlyWalk : inWater ? kWaterWalk : 1);
  const double in = std::min(1.0, std::hypot(double(moveInput.x), double(moveInput.y)));
  double wx = rx * moveInput.x + fx * moveInput.y, wz = rz * moveInput.x + fz * moveInput.y;
  if (const double len = std::hypot(wx, wz); len > 1e-9) {
    wx = wx / len * in * speed;
    wz = wz / len * in * speed;
  }
  velocity.x = wx;
  velocity.z = wz;

  const engine::Vec3d walk{wx * dt, 0, wz * dt};
  bool againstWall = false;
  if (walk.x != 0 || walk.z != 0) {
    BoxMove flat = MoveBox(chunks, c, kHalfSize, walk);
    againstWall = flat.blocked[0] || flat.blocked[2];
    // Out of water too: a swimmer at the shore steps up onto a bank at the water's level.
    if (againstWall && (onGround || atWater) && !flying) {
      // A ledge of one voxel: try the same walk one voxel higher and settle back down.
      const engine::Vec3d up{c.x, c.y + 1.0, c.z};
      if (!BoxOverlapsSolid(chunks, up, kHalfSize)) {
        BoxMove high = MoveBox(chunks, up, kHalfSize, walk);
        auto progress = [&](const BoxMove& m) {
          return std::hypot(m.centre.x - c.x, m.centre.z - c.z);
        };
        if (progress(high) > progress(flat) + 1e-6) {
          flat = MoveBox(chunks, high.centre, kHalfSize, {0, -1.0, 0});
        }
      }
    }
    c = flat.centre;
  }

  if (inWater && !wasInWater && velocity.y < -kSplashSpeed && !flying) ++splashes;
  velocity.y = Vertical(dt, g, againstWall && atWater);
  const BoxMove fall = MoveBox(chunks, c, kHalfSize, {0, velocity.y * dt, 0});
  const double walked = std::hypot(c.x - position.x, c.z - position.z);
  c = fall.centre;
  if (fall.blocked[1]) velocity.y = 0;
  onGround = StandsOnSolid(chunks, c, kHalfSize);
  if (flying && sink && onGround) flying = false;  // landed
  position = {c.x, c.y - kHalfSize.y, c.z};
  // Footsteps by the way walked on the ground, so they follow the walking speed.
  if (onGround && !inWater && !flying && walked > 0) {
    strideLeft_ -= walked;
    if (strideLeft_ <= 0) {
      ++footsteps;
      strideLeft_ += kStride;
    }
  } else if (!onGround) {
    strideLeft_ = kStride / 2;  // the first step after a landing comes soon
  }
}

void Player::FollowJump(double dt) {
  if (!canFly) flying = false;
  sinceJumpPress_ += dt;
  const bool pressed = jump && !jumpHeld_;
  jumpHeld_ = jump;
  if (!pressed) return;
  if (canFly && sinceJumpPress_ <= kDoubleJumpSeconds) {
    flying = !flying;
    sinceJumpPress_ = 1e9;  // a third press starts a new double jump
    if (flying) velocity.y = 0;
    return;
  }
  sinceJumpPress_ = 0;
}

double Player::Vertical(double dt, double g, bool climbingBank) const {
  if (!gravity) return 0;
  if (flying) return (jump ? kFlySpeed : 0) - (sink ? kFlySpeed : 0);
  double vy = velocity.y;
  if (jump && onGround && !swimming) return jumpSpeed;
  // Jump swims up while the body is in water, and up a bank until the feet are clear of it.
  if (jump && (swimming || climbingBank)) return std::max(vy, double(kSwimSpeed));
  if (!inWater) return std::max(vy - g * dt, -kMaxFallSpeed);
  vy -= g * kWaterGravity * dt;
  if (vy < -kSinkSpeed) vy += (-kSinkSpeed - vy) * std::min(1.0, kWaterDrag * dt);
  return vy;
}

}  // namespace voxel
