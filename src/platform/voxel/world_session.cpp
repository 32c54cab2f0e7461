#include "platform/voxel/world_session.h"

#include "platform/voxel/save_name.h"

namespace voxel {

SaveResult WorldSession::Save(std::string_view name) {
  if (!IsValidSaveName(name)) {
    return SaveResult{false, "save name refused: use 1 to 64 letters, digits, '-' or '_'"};
  }
  if (saves.folder().empty())
    return SaveResult{false, "world save failed: no worlds folder is set"};
  SaveResult r = saves.Save(*world, name);
  if (r) saveFileName = std::string(name);
  return r;
}

}  // namespace voxel
