// The running voxel world as a front end sees it: WorldView is what a renderer reads and
// changes nothing; WorldControls adds the player's verbs for a front end's controls. The world
// component implements both, so a front end needs no other header of the world.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/engine/math.h"
#include "platform/voxel/camera.h"
#include "platform/voxel/player.h"
#include "platform/voxel/player_items.h"
#include "platform/voxel/voxel_damage.h"
#include "platform/voxel/voxel_model.h"
#include "platform/voxel/voxel_ray.h"
#include "platform/voxel/world.h"
#include "platform/voxel/world_effects.h"

namespace engine {
class Object;
}
class ItemDefinition;

namespace voxel {

enum class BuildOutcome {
  Nothing,  // no valid selection, no aim, or nothing could be done
  VoxelPlaced,
  TorchAttached,
  Thrown,
  PreviewShown,    // a Model item's preview opened
  PreviewRefused,  // the preview closed off screen: nothing placed, nothing consumed
  ModelPlaced,
  ModelBuildStarted,  // a timed build runs from now
};
const char* BuildOutcomeName(BuildOutcome outcome);  // e.g. "voxel placed"

// A moving thing for a renderer: thrown items and loose voxels.
struct MovingObject {
  const engine::Object* object = nullptr;
  engine::Vec3d position;  // world coordinates of its centre
  engine::Vec3 halfExtents;
  bool sphere = false;
  Color32 colour;                        // a loose voxel's colour; white otherwise
  std::optional<VoxelTypeId> voxelType;  // a loose voxel's type
};

// A Model item's preview before it is placed. It follows the aim, standing in front of the
// player where the player's box stays outside the model's.
struct ModelPreview {
  ItemDefinition* item = nullptr;
  VoxelPos anchor;
  ModelDefinition model;
  std::vector<uint8_t> blocked;  // per cell of the model: 1 where something is in the way
  bool enclosesPlayer = false;   // the model's box would hold the player
  bool Fits() const;             // nothing blocked and the player left outside
};

class WorldView {
 public:
  virtual bool IsInitialised() const = 0;  // the world exists (from its first frame)
  virtual bool IsReady() const = 0;        // the start-up wait has ended
  // A token that expires with this world, so a new world at the same address is told apart.
  virtual std::weak_ptr<char> Life() const = 0;

  virtual const World& world() const = 0;
  virtual const VoxelCatalogue& catalogue() const = 0;
  virtual const Camera& camera() const = 0;
  virtual const Player& player() const = 0;
  virtual const PlayerItems& playerItems() const = 0;
  virtual const WorldEffects& effects() const = 0;
  virtual int ViewDistance() const = 0;  // chunks around the player that are meshed
  virtual float Reach() const = 0;       // how far the player aims, in voxels
  // The hours (0 to 24) the scene fixes the time of day at; negative when the device clock's
  // local time lights the world.
  virtual float FixedTimeOfDay() const { return -1; }

  engine::Vec3d ToWorld(engine::Vec3 scene) const { return world().origin().ToWorld(scene); }
  engine::Vec3 ToScene(engine::Vec3d at) const { return world().origin().ToScene(at); }
  virtual std::optional<VoxelRayHit> Aim() const = 0;  // the voxel aimed at, within reach
  virtual void ForEachMovingObject(const std::function<void(const MovingObject&)>& visit) const = 0;
  // Voxels showing a crack overlay, with the share of their resistance lost (0..1).
  virtual void ForEachCrackedVoxel(
      const std::function<void(VoxelPos, float amount)>& visit) const = 0;
  virtual const std::optional<ModelPreview>& Preview() const = 0;  // a Model item's preview
  // Voxels that show a custom model (content Model), with their type, in the loaded chunks.
  virtual void ForEachModelVoxel(
      const std::function<void(VoxelPos, const VoxelType&)>& visit) const {
    (void)visit;
  }

 protected:
  ~WorldView() = default;
};

class WorldControls : public WorldView {
 public:
  using WorldView::camera;
  using WorldView::player;
  virtual Camera& camera() = 0;  // a front end sets its aspect and turns it with the player
  virtual Player& player() = 0;  // walking, jumping and looking
  // Selects entry `index` (-1: none) and tells the in-world UI; false for a bad index.
  virtual bool SelectItem(int index) = 0;
  // The player's use of the selected item at the aim, by the item's category.
  virtual BuildOutcome Build() = 0;
  virtual HitResult HitVoxel(VoxelPos pos, int damagePoints) = 0;  // wears it down
  virtual bool DestroyVoxel(VoxelPos pos) = 0;  // the player's destroy; false when nothing there

 protected:
  ~WorldControls() = default;
};

// The running world (the most recently created), or nullptr.
WorldControls* CurrentWorldControls();
const WorldView* CurrentWorldView();

}  // namespace voxel
