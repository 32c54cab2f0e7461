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
constexpr float kSameGoal = 0.5f;    // a destination moved less than this is the same one

bool Stopped(NavState s) {
  return s == NavState::Arrived || s == NavState::Blocked;
}

}  // namespace

void NavAgent::SetDestination(engine::Vec3 scenePosition) {
  const engine::Vec3 before = destination_;
  destination_ = scenePosition;
  const bool same = hasDestination_ &&
                    std::hypot(before.x - scenePosition.x, before.z - scenePosition.z) < kSameGoal;
  hasDestination_ = true;
  if (state_ == NavState::Arrived && same) return;  // it stays where it stopped
  if (state_ == NavState::Arrived || state_ == NavState::Idle || state_ == NavState::Blocked) {
    state_ = NavState::Walking;
  }
}

void NavAgent::Stop() {
  hasDestination_ = false;
  state_ = NavState::Idle;
  // Forces a new search even when the next destination lies in the old column.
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
    // An arrived agent that its neighbours pushed a little further off stays where it is.
    const double arrived =
        stoppingDistance + (state_ == NavState::Arrived ? std::max(0.f, separation) : 0);
    if (away() <= arrived) {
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
  if (separation > 0 && Stopped(state_)) {
    const engine::Vec3d goal = origin.ToWorld(destination_);
    Separate(chunks, origin, reach, goal, double(speed) * dt, feet);
  }
  const engine::Vec3 next = origin.ToScene({feet.x, feet.y + baseOffset, feet.z});
  o.transform.localPosition += next - scene;
}

void NavAgent::Separate(const ChunkMap& chunks, const FloatingOrigin& origin, const NavReach& reach,
                        engine::Vec3d goal, double maxStep, engine::Vec3d& feet) const {
  if (!all_) return;
  // Stopped agents spread round the goal, along the ring at which they stop, not towards or
  // away from it; one right on the goal steps straight out.
  const double gx = feet.x - goal.x, gz = feet.z - goal.z, g = std::hypot(gx, gz);
  const bool ring = g > 1e-3;
  const double tx = ring ? -gz / g : 1, tz = ring ? gx / g : 0;  // along the ring
  double px = 0, pz = 0;
  bool before = true;  // this agent comes before `other` in the list
  for (const NavAgent* other : *all_) {
    if (other == this) {
      before = false;
      continue;
    }
    if (!Stopped(other->state_)) continue;  // walkers pass each other
    const engine::Vec3d at = origin.ToWorld(other->Owner().WorldPosition());
    const double dy = feet.y - (at.y - other->baseOffset);
    if (std::fabs(dy) >= std::max(height, other->height)) continue;  // one above the other
    const double dx = feet.x - at.x, dz = feet.z - at.z, d = std::hypot(dx, dz);
    const double keep = std::max(separation, other->separation);
    if (d >= keep) continue;
    const double side = dx * tx + dz * tz;  // on one line: the list decides the sides
    const double sign = side > 1e-6 ? 1 : side < -1e-6 ? -1 : before ? -1 : 1;
    const double push = (keep - d) / 2;
    px += tx * sign * push;
    pz += tz * sign * push;
  }
  const double len = std::hypot(px, pz);
  if (len < 1e-9) return;
  if (len > maxStep) {  // at walking pace, so that nobody jumps aside
    px *= maxStep / len;
    pz *= maxStep / len;
  }
  if (const std::optional<int64_t> f =
          NavFloor(chunks, static_cast<int64_t>(std::floor(feet.x + px)),
                   static_cast<int64_t>(std::floor(feet.z + pz)), feet.y, reach)) {
    feet = {feet.x + px, double(*f), feet.z + pz};
  }
}

}  // namespace voxel
