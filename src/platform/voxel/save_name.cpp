/*
 * Checks the length first, then each byte against fixed ASCII ranges, so the answer does not
 * depend on the locale.
 */
#include "platform/voxel/save_name.h"

namespace voxel {

bool IsValidSaveName(std::string_view name) {
  if (name.empty() || name.size() > kMaxSaveNameLength) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace voxel
