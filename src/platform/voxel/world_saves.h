// Saved worlds in the profile's worlds folder: the seed and the modified chunks, compressed,
// behind a header with a magic, a format version and checksums.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/voxel/world.h"

namespace voxel {

struct SaveResult {
  bool ok = false;
  std::string error;  // empty when ok
  explicit operator bool() const { return ok; }
};

// A save decoded in full and checked against the catalogue, not yet part of any world.
struct SavedWorld {
  uint64_t seed = 0;
  std::vector<std::unique_ptr<Chunk>> chunks;
};

// Layout: a 40-byte header ("QRMWORLD", version, flags, raw and compressed sizes, CRC-32 of
// the compressed payload, CRC-32 of the header) and a zstd frame that carries its own
// content checksum. The payload holds the seed, the names of the voxel types used, and each
// modified chunk with its voxels (in planes, which compress far better) and tints.
constexpr uint32_t kSaveFormatVersion = 1;
constexpr const char* kSaveExtension = ".qworld";

std::vector<uint8_t> EncodeWorld(const World& world);
// All or nothing: on any fault `out` is left empty and the error names it.
SaveResult DecodeWorld(const uint8_t* data, size_t size, const VoxelCatalogue& catalogue,
                       SavedWorld& out);
// Replaces the world's chunks with the saved ones; the rest regenerates from the seed.
void ApplySavedWorld(World& world, SavedWorld&& saved);

class WorldSaves {
 public:
  explicit WorldSaves(std::filesystem::path folder) : folder_(std::move(folder)) {}

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path PathOf(std::string_view name) const;  // no check of the name

  // A bad name is refused before the file system sees it. A failed write keeps the old save.
  SaveResult Save(const World& world, std::string_view name);
  // A missing, damaged, truncated or foreign file is refused and the world is left as it was.
  SaveResult Load(World& world, std::string_view name);

  std::function<void(std::string_view name)> loadStarting;  // before anything is read

 private:
  std::filesystem::path folder_;
};

}  // namespace voxel
