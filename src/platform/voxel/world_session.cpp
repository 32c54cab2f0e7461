#include "platform/voxel/world_session.h"

#include "platform/voxel/save_name.h"
#include "platform/voxel/world_services.h"

namespace voxel {

SaveResult WorldSession::Save(std::string_view name) {
  if (!IsValidSaveName(name)) {
    return SaveResult{false, "save name refused: use 1 to 64 letters, digits, '-' or '_'"};
  }
  if (saves.folder().empty())
    return SaveResult{false, "world save failed: no worlds folder is set"};
  if (readPlace) readPlace(place);
  SaveResult r = saves.Save(*world, name, &place);
  if (!r) return r;
  saveFileName = std::string(name);
  // An old picture would show another moment of the world than the save holds.
  std::error_code ec;
  const bool pictured =
      services && services->takePicture && services->takePicture(saves.PictureOf(name));
  if (!pictured) std::filesystem::remove(saves.PictureOf(name), ec);
  return r;
}

}  // namespace voxel
