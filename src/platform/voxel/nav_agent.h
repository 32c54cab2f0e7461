// Navigation agents: walkers that follow the surface of the voxel terrain towards a
// destination along a planned path, around whatever they cannot climb. They wait while the
// chunk they stand in is not ready for navigation.
#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/voxel/chunk_map.h"
#include "platform/voxel/floating_origin.h"
#include "platform/voxel/nav_path.h"

namespace voxel {

enum class NavState : int {
  Idle = 0,     // no destination
  Waiting = 1,  // its ground is not ready for navigation yet
  Walking = 2,
  Arrived = 3,  // within stoppingDistance of the destination
  Blocked = 4,  // no walk leads nearer to the destination
};

// NOTE: the agent moves its object's local position, so put agents on root objects or under
// parents that are neither rotated nor scaled.
class NavAgent : public engine::Component {
 public:
  float speed = 3.5f;             // voxels per second
  float stoppingDistance = 0.5f;  // horizontal distance that counts as arrived
  float baseOffset = 1;           // the object's position above the agent's feet
  float height = 2;               // free cells it needs above the ground
  int maxClimb = 1;               // cells it steps up at once
  int maxDrop = 4;                // cells it steps down at once
  int maxPathNodes = 4096;        // cells one path search looks at, at most
  float separation = 0;           // horizontal distance kept from other stopped agents; 0: none

  // Sets where to walk to (scene coordinates); only x and z steer, the ground gives y.
  void SetDestination(engine::Vec3 scenePosition);
  void Stop();  // forgets the destination
  // The floating origin moved the scene by `shift`: the destination keeps its world place.
  void OriginShifted(engine::Vec3 shift) { destination_ += shift; }
  bool HasDestination() const { return hasDestination_; }
  engine::Vec3 Destination() const { return destination_; }
  NavState State() const { return state_; }

  // One step of walking; the world calls this every frame for every enabled agent.
  void Step(const ChunkMap& chunks, const FloatingOrigin& origin, double dt);

  // The current runtime's enabled agents, in the order they were enabled.
  static const std::vector<NavAgent*>& All();

 protected:
  void OnCreate() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  // Plans anew from `feet` to the destination; a blocked agent retries after a pause.
  void Plan(const ChunkMap& chunks, VoxelPos feet, engine::Vec3d goal, const NavReach& reach);
  // A stopped agent steps out of each other stopped agent that is nearer than `separation`
  // (the other does its half), round its goal, by at most `maxStep`, where there is floor.
  void Separate(const ChunkMap& chunks, const FloatingOrigin& origin, const NavReach& reach,
                engine::Vec3d goal, double maxStep, engine::Vec3d& feet) const;

  bool hasDestination_ = false;
  engine::Vec3 destination_;
  NavState state_ = NavState::Idle;
  NavPath path_;
  size_t nextCell_ = 0;                    // the path's cell it walks to now
  bool planned_ = false;                   // path_ leads to the current destination's column
  int64_t goalX_ = 0, goalZ_ = 0;          // that column
  double clock_ = 0;                       // seconds this agent has stepped
  double retryAt_ = 0;                     // no new plan for a stuck agent before this time
  std::vector<NavAgent*>* all_ = nullptr;  // the world services' list; null while inert
};

}  // namespace voxel
