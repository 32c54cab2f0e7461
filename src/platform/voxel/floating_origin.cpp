#include "platform/voxel/floating_origin.h"

#include <cmath>

#include "platform/voxel/voxel.h"

namespace voxel {

namespace {
double SnapToChunk(double v) {
  return std::floor(v / kChunkSize) * kChunkSize;
}
}  // namespace

FloatingOrigin::FloatingOrigin(double recentreDistance) : recentreDistance_(recentreDistance) {}

void FloatingOrigin::SetPivot(engine::Vec3d pivot) {
  pivot_ = {SnapToChunk(pivot.x), 0.0, SnapToChunk(pivot.z)};
}

engine::Vec3 FloatingOrigin::ToScene(engine::Vec3d world) const {
  return {static_cast<float>(world.x - pivot_.x), static_cast<float>(world.y),
          static_cast<float>(world.z - pivot_.z)};
}

engine::Vec3d FloatingOrigin::ToWorld(engine::Vec3 scene) const {
  return {double(scene.x) + pivot_.x, double(scene.y), double(scene.z) + pivot_.z};
}

engine::Vec3 FloatingOrigin::Follow(engine::Vec3d playerWorld) {
  if (std::fabs(playerWorld.x - pivot_.x) <= recentreDistance_ &&
      std::fabs(playerWorld.z - pivot_.z) <= recentreDistance_) {
    return {};
  }
  const engine::Vec3d old = pivot_;
  SetPivot(playerWorld);
  // Both pivots are whole multiples of 16, so the shift is exact in single precision
  // as long as one step stays below 2^24.
  return {static_cast<float>(old.x - pivot_.x), 0.0f, static_cast<float>(old.z - pivot_.z)};
}

}  // namespace voxel
