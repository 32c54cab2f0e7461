// Which save names may reach the file system.
#pragma once

#include <string_view>

namespace voxel {

constexpr size_t kMaxSaveNameLength = 64;

// 1 to 64 letters, digits, '-' or '_' (ASCII only): no paths, dots or blanks.
bool IsValidSaveName(std::string_view name);

}  // namespace voxel
