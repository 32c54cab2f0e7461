#include "platform/voxel/player.h"

#include <algorithm>
#include <cmath>

#include "platform/voxel/box_motion.h"

namespace voxel {

namespace {
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr double kMaxFallSpeed = 50;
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
  const double in = std::min(1.0, std::hypot(double(moveInput.x), double(moveInput.y)));
  double wx = rx * moveInput.x + fx * moveInput.y, wz = rz * moveInput.x + fz * moveInput.y;
  if (const double len = std::hypot(wx, wz); len > 1e-9) {
    wx = wx / len * in * walkSpeed;
    wz = wz / len * in * walkSpeed;
  }
  velocity.x = wx;
  velocity.z = wz;

  engine::Vec3d c = Centre();
  const engine::Vec3d walk{wx * dt, 0, wz * dt};
  if (walk.x != 0 || walk.z != 0) {
    BoxMove flat = MoveBox(chunks, c, kHalfSize, walk);
    if ((flat.blocked[0] || flat.blocked[2]) && onGround) {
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

  if (gravity) {
    velocity.y = std::max(velocity.y - g * dt, -kMaxFallSpeed);
    if (jump && onGround) velocity.y = jumpSpeed;
  } else {
    velocity.y = 0;
  }
  const BoxMove fall = MoveBox(chunks, c, kHalfSize, {0, velocity.y * dt, 0});
  c = fall.centre;
  if (fall.blocked[1]) velocity.y = 0;
  onGround = StandsOnSolid(chunks, c, kHalfSize);
  position = {c.x, c.y - kHalfSize.y, c.z};
}

}  // namespace voxel
