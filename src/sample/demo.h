// The sample world's set-up: once the voxel world is initialised, thirty short random walls of
// white voxels around the scene's origin, then foes, one a second at the earliest, that walk
// towards the camera.
#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/routine.h"
#include "platform/engine/tracked.h"

namespace voxel {
class NavAgent;
class VoxelWorld;
}  // namespace voxel

namespace sample {

class Demo : public engine::Component {
 public:
  int numberOfFoes = 3;                // 0 or less spawns none
  engine::Ref<voxel::VoxelWorld> env;  // the running world, taken at start

  // The walls, then the foes' routine. Runs once, when the world reports itself initialised.
  void InitializeGame();
  // Spawns "Enemy 1", "Enemy 2"... each once the navigation under its start is ready.
  engine::Routine CreateFoes();

 protected:
  void OnFirstFrame() override;
  void OnDestroying() override;
};

// A foe: finds its way over the world to the camera and stops some 3 voxels short of it, apart
// from the other foes, picking up the camera's position now and then (on average once every
// hundred frames), and at once when the camera is far from where it was heading.
class FoeController : public engine::Component {
 public:
  engine::Ref<voxel::NavAgent> agent;  // added at start

  // Enabled foes, in the order they were enabled.
  static const std::vector<FoeController*>& All() { return all_; }

 protected:
  void OnEnabled() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDisabled() override;

 private:
  static inline std::vector<FoeController*> all_;
};

}  // namespace sample
