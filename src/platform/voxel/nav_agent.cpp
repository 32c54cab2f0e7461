#include "platform/voxel/nav_agent.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/engine/runtime.h"
#include "platform/voxel/box_motion.h"
#include "platform/voxel/world_services.h"

namespace voxel {

namespace {

constexpr double kRetrySeconds = 1;  // a stuck agent looks for a new way once a second
constexpr int kLegsPerStep = 4;      // path cells one frame's walk may pass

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
  planned_ = false;
  path_ = {};
}

void NavAgent::Plan(const ChunkMap& chunks, VoxelPos feet, engine::Vec3d goal,
                    const NavReach& reach) {
  path_ = FindNavPath(chunks, feet, goal, stoppingDistance, reach, maxPathNodes);
  nextCell_ = 0;
  planned_ = true;
  goalX_ = static_cast<int64_t>(std::floor(goal.x));
  goalZ_ = static_cast<int64_t>(std::floor(goal.z));
}

const std::vector<NavAgent*>& NavAgent::All() {
  static const std::vector<NavAgent*> kNone;
  const WorldServices* services = WorldServices::OfCurrent();
  return services ? services->agents : kNone;
}

void NavAgent::OnCreate() {
  WorldServices* services = WorldServices::Of(Rt());
  if (Needs(services, "world services")) all_ = &services->agents;
}

void NavAgent::OnEnabled() {
  if (all_) all_->push_back(this);
}

void NavAgent::OnDisabled() {
  if (all_) std::erase(*all_, this);
}

void NavAgent::Step(const ChunkMap& chunks, const FloatingOrigin& origin, double dt) {
  clock_ += dt;
  engine::Object& o = Owner();
  const engine::Vec3 scene = o.WorldPosition();
  engine::Vec3d feet = origin.ToWorld(scene);
  feet.y -= baseOffset;
  const std::optional<VoxelPos> cell = VoxelAtWorld(feet);
  const Chunk* ground = cell ? chunks.Find(ChunkOf(*cell)) : nullptr;
  if (!ground || !ground->navReady) {
    state_ = NavState::Waiting;
    return;
  }
  NavReach reach;
  reach.climb = std::max(0, maxClimb);
  reach.drop = std::max(0, maxDrop);
  reach.clearance = std::max(1, static_cast<int>(std::ceil(height)));
  auto floorAt = [&](double x, double z) {
    return NavFloor(chunks, static_cast<int64_t>(std::floor(x)),
                    static_cast<int64_t>(std::floor(z)), feet.y, reach);
  };

  // Stand on the ground first: an agent put in the air or in a wall finds its floor.
  if (auto f = floorAt(feet.x, feet.z); f && std::fabs(double(*f) - feet.y) > 1e-3) {
    feet.y = double(*f);
  }
  if (!hasDestination_) {
    state_ = NavState::Idle;
  } else {
    const engine::Vec3d goal = origin.ToWorld(destination_);
    auto away = [&] { return std::hypot(goal.x - feet.x, goal.z - feet.z); };
    auto feetCell = [&] {
      return VoxelPos{static_cast<int64_t>(std::floor(feet.x)),
                      static_cast<int64_t>(std::floor(feet.y + 1e-4)),
                      static_cast<int64_t>(std::floor(feet.z))};
    };
    if (away() <= stoppingDistance) {
      state_ = NavState::Arrived;
    } else {
      if (!planned_ || goalX_ != static_cast<int64_t>(std::floor(goal.x)) ||
          goalZ_ != static_cast<int64_t>(std::floor(goal.z))) {
        Plan(chunks, feetCell(), goal, reach);
      }
      // Along the path's cells (through their centres), then straight to the goal itself.
      double left = double(speed) * dt;
      bool moved = false;
      for (int leg = 0; leg < kLegsPerStep && left > 1e-9 && away() > stoppingDistance; ++leg) {
        const bool onPath = nextCell_ < path_.cells.size();
        if (!onPath && !path_.complete) break;  // as near as the walk goes
        const engine::Vec3d to = onPath ? engine::Vec3d{path_.cells[nextCell_].x + 0.5, 0,
                                                        path_.cells[nextCell_].z + 0.5}
                                        : goal;
        const double dx = to.x - feet.x, dz = to.z - feet.z, dist = std::hypot(dx, dz);
        const double step = std::min({left, dist, onPath ? dist : away() - stoppingDistance});
        if (step > 1e-9) {
          const std::optional<int64_t> f =
              floorAt(feet.x + dx / dist * step, feet.z + dz / dist * step);
          if (!f) break;  // the world changed under the path
          feet = {feet.x + dx / dist * step, double(*f), feet.z + dz / dist * step};
          left -= step;
          moved = true;
        }
        if (onPath && step >= dist - 1e-9) ++nextCell_;
      }
      if (!moved && away() > stoppingDistance && clock_ >= retryAt_) {
        retryAt_ = clock_ + kRetrySeconds;
        Plan(chunks, feetCell(), goal, reach);
      }
      state_ = moved                        ? NavState::Walking
               : away() <= stoppingDistance ? NavState::Arrived
                                            : NavState::Blocked;
    }
  }
  const engine::Vec3 next = origin.ToScene({feet.x, feet.y + baseOffset, feet.z});
  o.transform.localPosition += next - scene;
}

}  // namespace voxel
