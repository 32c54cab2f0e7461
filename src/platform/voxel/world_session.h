// The world's settings of a run and its session: what saving needs, shared so that the
// in-world UI can still save while the world scene ends, whichever component goes first.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/voxel/voxel_catalogue.h"
#include "platform/voxel/world.h"
#include "platform/voxel/world_saves.h"

namespace voxel {

// Settings of the process that the program sets before a world scene loads.
struct WorldSettings {
  static inline std::string savesFolder;  // the profile's worlds folder; empty refuses saves
};

struct WorldSession {
  VoxelCatalogue catalogue;
  std::unique_ptr<World> world;  // refers to the catalogue above
  WorldSaves saves{""};
  std::string worldName;
  std::string saveFileName;  // the save of the last Save or Load
  bool firstLoad = false;    // the last load was the one at world start
  bool saveLoaded = false;   // the last load succeeded

  // Refuses bad names before the file system sees them, and a missing worlds folder.
  SaveResult Save(std::string_view name);
};

}  // namespace voxel
