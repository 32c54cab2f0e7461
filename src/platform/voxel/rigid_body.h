// Light physics for the world's moving things (thrown items, loose voxels): boxes and spheres
// under gravity that collide with solid voxels and with each other, and report each contact
// as it begins through the components' NotifyFirstContact.
#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/tracked.h"
#include "platform/voxel/chunk_map.h"
#include "platform/voxel/floating_origin.h"

namespace voxel {

enum class BodyShape : int { Box = 0, Sphere = 1 };

// NOTE: the body moves its object's local position, so put bodies on root objects or under
// parents that are neither rotated nor scaled.
class RigidBody : public engine::Component {
 public:
  BodyShape shape = BodyShape::Box;
  engine::Vec3 size{1, 1, 1};  // a box's edge lengths
  float radius = 0.5f;         // a sphere's
  float mass = 1;
  bool useGravity = true;
  bool isKinematic = false;  // moved by its owner alone; other bodies bounce off it
  float bounciness = 0.2f;   // share of the speed kept when it hits something
  float friction = 0.6f;     // slows sliding on the ground
  engine::Vec3 velocity;     // scene units per second

  // The half extents of the box that stands for the body against voxels.
  engine::Vec3 HalfExtents() const;
  bool TouchingTerrain() const { return touchingTerrain_; }
  bool Frozen() const { return frozen_; }  // waiting for the chunk under it to be generated

  // The current runtime's enabled bodies, in the order they were enabled.
  static const std::vector<RigidBody*>& All();

 protected:
  void OnCreate() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class Physics;
  bool touchingTerrain_ = false;
  bool frozen_ = false;
  std::vector<engine::Ref<engine::Object>> touching_;  // bodies touched in the last step
  std::vector<RigidBody*>* all_ = nullptr;             // the world services' list; null while inert
};

// Keeps its working lists from step to step, so that a step allocates nothing once they have
// grown to the world's number of bodies.
class Physics {
 public:
  // Moves every enabled, non-kinematic body of `all` by one step of `dt` seconds (split into
  // short substeps), resolves voxel and body contacts, then reports the contacts that began.
  void Step(const std::vector<RigidBody*>& all, const ChunkMap& chunks,
            const FloatingOrigin& origin, double dt, double gravity);

 private:
  struct Began {
    engine::Ref<engine::Object> body;
    engine::Ref<engine::Object> other;  // empty for the terrain
    engine::Vec3 point, normal;
  };
  std::vector<RigidBody*> bodies_;  // those of `all` not on their way out
  std::vector<char> terrain_;       // per body: touched solid voxels in this step
  std::vector<std::vector<const engine::Object*>> touched_;  // per body: bodies touched
  std::vector<Began> began_;
};

}  // namespace voxel
