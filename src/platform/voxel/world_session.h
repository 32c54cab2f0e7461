// The world's session: what saving needs, shared so that the in-world UI can still save while
// the world scene ends, whichever component goes first.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/voxel/voxel_catalogue.h"
#include "platform/voxel/world.h"
#include "platform/voxel/world_saves.h"

namespace voxel {

struct WorldServices;

struct WorldSession {
  VoxelCatalogue catalogue;
  std::unique_ptr<World> world;  // refers to the catalogue above
  WorldSaves saves{""};
  // The program's, which outlive the session (its picture taker is read at each save).
  const WorldServices* services = nullptr;
  std::string worldName;
  std::string saveFileName;  // the save of the last Save or Load
  bool firstLoad = false;    // the last load was the one at world start
  bool saveLoaded = false;   // the last load succeeded
  PlayerPlace place;         // the player's place as of the last save
  // Fills in where the player is now; set by the running world, empty once it has gone (the
  // place then stays as the world last left it).
  std::function<void(PlayerPlace&)> readPlace;

  // Saves the world with the player's place (and its picture, where one can be taken).
  // Refuses bad names before the file system sees them, and a missing worlds folder.
  SaveResult Save(std::string_view name);
};

}  // namespace voxel
