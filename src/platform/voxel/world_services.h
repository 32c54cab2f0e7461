// What the program hands the world engine, as it hands the runtime its preference store: the
// game's hook slots, the profile's worlds folder, the player's world settings and the picture
// taker; and what the engine keeps of the running world. The composition root owns one (it
// outlives the runtime) and gives it with Runtime::SetService before a world scene loads.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/tracked.h"
#include "platform/voxel/world_hooks.h"

namespace engine {
class Runtime;
}

namespace voxel {

class NavAgent;
class PlayerItems;
class RigidBody;
class VoxelWorld;
class WorldUi;

struct WorldServices {
  // --- Set by the program
  WorldHooks hooks;         // an empty slot is skipped
  std::string savesFolder;  // the profile's worlds folder; empty refuses saves
  int viewDistance = 0;     // chunks, the player's choice; 0 keeps the world's
  float fieldOfView = 0;    // vertical degrees, the player's choice; 0 keeps 60
  // Takes the picture of a world just saved and writes it as a PNG to the path; false when
  // there is nothing to take it with (no renderer). May be empty.
  std::function<bool(const std::filesystem::path&)> takePicture;

  // --- Kept by the world engine: the running world and its in-world UI (the most recently
  // created; empty when none), the world's items, and its live bodies and agents.
  engine::Ref<VoxelWorld> world;
  engine::Ref<WorldUi> ui;
  PlayerItems* items = nullptr;
  std::vector<RigidBody*> bodies;
  std::vector<NavAgent*> agents;

  // The runtime's world services, or null when the program gave none.
  static WorldServices* Of(const engine::Runtime& runtime);
  // Those of the current runtime, or null.
  static WorldServices* OfCurrent();
};

}  // namespace voxel
