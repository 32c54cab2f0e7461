// The running voxel world as the front end shows it: its chunk meshes, a camera at the
// player's eyes, and the shapes of what is in the world besides the chunks (foes, thrown items,
// loose voxels, the probe's marker, particles, cracks, the placement preview, the aimed voxel).
// It reads the world and changes nothing in it.
#pragma once

#include <memory>
#include <optional>

#include "app/desktop/day_light.h"
#include "app/desktop/effect_tracker.h"
#include "app/desktop/first_person_camera.h"
#include "app/desktop/shape_renderer.h"
#include "app/desktop/world_renderer.h"

namespace engine {
class Runtime;
}
namespace voxel {
class WorldView;
struct MovingObject;
struct VoxelType;
}  // namespace voxel

namespace desktop {

// Whether two world lifetime tokens are of one world (a new world at the same address is not).
inline bool SameLife(const std::weak_ptr<char>& a, const std::weak_ptr<char>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

class VoxelWorldView {
 public:
  // Follows voxel::CurrentWorldView(): false while none runs. When the world changed since
  // the last call, the renderer forgets its uploads. Sets the camera, the view distance, and
  // the sky and sunlight of the hour: the scene's fixed time of day, else the device clock's.
  bool Sync(WorldRenderer& renderer, WorldRenderSettings& settings);
  const voxel::WorldView* World() const { return world_; }  // of the last Sync, or null
  const WorldMeshSource& Meshes() const { return *meshes_; }
  const FirstPersonCamera& Camera() const { return camera_; }
  const DayLight& Light() const { return light_; }  // of the last Sync
  bool Underwater() const { return underwater_; }   // the eye was in water at the last Sync

  // The frame's shapes, relative to the camera: solid ones, and blended ones drawn over the
  // world. Call after Sync returned true.
  void CollectShapes(engine::Runtime& runtime, const EffectTracker& effects, ShapeBatch& solid,
                     ShapeBatch& blended);

 private:
  void AddMoving(const voxel::MovingObject& m);
  void AddModel(voxel::VoxelPos cell, const voxel::VoxelType& type);
  void AddParticles(const EffectTracker::Burst& b, double now);
  engine::Vec3 Relative(engine::Vec3d world) const;
  float LightAt(engine::Vec3d world) const;  // 0..1, as the chunk faces there are lit

  const voxel::WorldView* world_ = nullptr;
  std::weak_ptr<char> token_;   // the world's lifetime, so a new one at the same address counts
  const void* data_ = nullptr;  // the world data the meshes read
  std::optional<VoxelWorldMeshes> meshes_;
  FirstPersonCamera camera_;
  DayLight light_;
  bool underwater_ = false;
  ShapeBatch* solid_ = nullptr;  // while collecting
  ShapeBatch* blended_ = nullptr;
};

}  // namespace desktop
