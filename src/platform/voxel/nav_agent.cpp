#include "platform/voxel/nav_agent.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/voxel/box_motion.h"

namespace voxel {

namespace {

bool NavReadyAt(const ChunkMap& chunks, VoxelPos cell) {
  const Chunk* c = chunks.Find(ChunkOf(cell));
  return c && c->navReady;
}

bool Free(const ChunkMap& chunks, int64_t x, int64_t y, int64_t z, int cells) {
  for (int i = 0; i < cells; ++i) {
    if (BlocksMovement(chunks.Get({x, y + i, z}))) return false;
  }
  return true;
}

// The height of the floor an agent whose feet are at `feetY` can stand on in column (x, z):
// the top of a solid cell at most `climb` above and `drop` below its feet, with `clearance`
// free cells over it. Higher floors win, so an agent walks over rather than into holes.
std::optional<int64_t> FloorIn(const ChunkMap& chunks, int64_t x, int64_t z, double feetY,
                               int climb, int drop, int clearance) {
  const int64_t feet = static_cast<int64_t>(std::floor(feetY + 1e-4));
  for (int64_t top = feet + climb; top >= feet - drop; --top) {
    if (BlocksMovement(chunks.Get({x, top - 1, z})) && Free(chunks, x, top, z, clearance)) {
      return top;
    }
  }
  return std::nullopt;
}

}  // namespace

void NavAgent::SetDestination(engine::Vec3 scenePosition) {
  destination_ = scenePosition;
  hasDestination_ = true;
  if (state_ == NavState::Arrived || state_ == NavState::Idle || state_ == NavState::Blocked) {
    state_ = NavState::Walking;
  }
}

void NavAgent::Stop() {
  hasDestination_ = false;
  state_ = NavState::Idle;
}

void NavAgent::OnEnabled() {
  all_.push_back(this);
}

void NavAgent::OnDisabled() {
  std::erase(all_, this);
}

void NavAgent::Step(const ChunkMap& chunks, const FloatingOrigin& origin, double dt) {
  engine::Object& o = Owner();
  const engine::Vec3 scene = o.WorldPosition();
  engine::Vec3d feet = origin.ToWorld(scene);
  feet.y -= baseOffset;
  const std::optional<VoxelPos> cell = VoxelAtWorld(feet);
  if (!cell || !NavReadyAt(chunks, *cell)) {
    state_ = NavState::Waiting;
    return;
  }
  const int clearance = std::max(1, static_cast<int>(std::ceil(height)));
  const int climb = std::max(0, maxClimb), drop = std::max(0, maxDrop);
  auto floorAt = [&](double x, double z) -> std::optional<int64_t> {
    const int64_t cx = static_cast<int64_t>(std::floor(x)),
                  cz = static_cast<int64_t>(std::floor(z));
    if (!NavReadyAt(chunks, {cx, cell->y, cz})) return std::nullopt;
    return FloorIn(chunks, cx, cz, feet.y, climb, drop, clearance);
  };

  // Stand on the ground first: an agent put in the air or in a wall finds its floor.
  if (auto f = floorAt(feet.x, feet.z); f && std::fabs(double(*f) - feet.y) > 1e-3) {
    feet.y = double(*f);
  }
  if (!hasDestination_) {
    state_ = NavState::Idle;
  } else {
    const engine::Vec3d goal = origin.ToWorld(destination_);
    const double dx = goal.x - feet.x, dz = goal.z - feet.z;
    const double dist = std::hypot(dx, dz);
    if (dist <= stoppingDistance) {
      state_ = NavState::Arrived;
    } else {
      const double step = std::min(double(speed) * dt, dist);
      const double ux = dx / dist, uz = dz / dist;
      // Straight on, else slide along one axis (around a corner or along a wall).
      const double tries[3][2] = {{ux * step, uz * step}, {ux * step, 0}, {0, uz * step}};
      bool moved = false;
      for (const auto& t : tries) {
        if (std::fabs(t[0]) + std::fabs(t[1]) < 1e-9) continue;
        if (auto f = floorAt(feet.x + t[0], feet.z + t[1])) {
          feet = {feet.x + t[0], double(*f), feet.z + t[1]};
          moved = true;
          break;
        }
      }
      state_ = moved ? NavState::Walking : NavState::Blocked;
    }
  }
  const engine::Vec3 next = origin.ToScene({feet.x, feet.y + baseOffset, feet.z});
  o.transform.localPosition += next - scene;
}

}  // namespace voxel
