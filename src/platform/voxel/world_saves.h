// Saved worlds in the profile's worlds folder: the seed and the modified chunks, compressed,
// behind a header with a magic, a format version and checksums.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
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

// Where the player stood when the world was saved.
struct PlayerPlace {
  engine::Vec3d position;    // the middle of the feet, world coordinates
  float yawDegrees = 0;      // as Player keeps them
  float pitchDegrees = 0;    // -89..89
  std::string selectedItem;  // the selected item's name; empty when none was selected
  bool flying = false;       // in flight (build mode)
};

// A save decoded in full and checked against the catalogue, not yet part of any world.
struct SavedWorld {
  uint64_t seed = 0;
  std::optional<PlayerPlace> place;  // none in saves older than the player's place
  std::vector<std::unique_ptr<Chunk>> chunks;
};

// Layout: a 40-byte header ("QRMWORLD", version, flags, raw and compressed sizes, CRC-32 of
// the compressed payload, CRC-32 of the header) and a zstd frame that carries its own
// content checksum. The payload holds the seed, (from version 2) the player's place, the
// names of the voxel types used, and each modified chunk with its voxels (in planes, which
// compress far better) and tints. Version 1 saves still load; the player then starts at the
// spawn point.
constexpr uint32_t kSaveFormatVersion = 2;
constexpr uint32_t kOldestSaveFormatVersion = 1;
constexpr const char* kSaveExtension = ".qworld";

// What a save holds, taken from the world at one moment so that it can be encoded and written
// on another thread while play goes on: the chunks' arrays are shared, not copied (a chunk
// copies its array at its next edit instead).
struct ChunkSnapshot {
  ChunkPos position;
  bool aboveSurface = false;
  Voxel uniform;                         // the chunk's value while it has no array
  std::shared_ptr<const Voxel[]> cells;  // null for a uniform chunk
  std::vector<TintEntry> tints;
};
struct WorldSnapshot {
  uint64_t seed = 0;
  std::optional<PlayerPlace> place;
  std::vector<std::string> typeNames;  // the catalogue's, in id order
  std::vector<ChunkSnapshot> chunks;   // the modified ones
};

// NOTE: take and drop a snapshot on the thread that edits the world; encode it anywhere.
WorldSnapshot SnapshotOf(const World& world, const PlayerPlace* place = nullptr);
std::vector<uint8_t> EncodeSnapshot(const WorldSnapshot& snapshot);  // empty on failure
std::vector<uint8_t> EncodeWorld(const World& world, const PlayerPlace* place = nullptr);
// All or nothing: on any fault `out` is left empty and the error names it.
SaveResult DecodeWorld(const uint8_t* data, size_t size, const VoxelCatalogue& catalogue,
                       SavedWorld& out);
// Replaces the world's chunks with the saved ones; the rest regenerates from the seed.
void ApplySavedWorld(World& world, SavedWorld&& saved);

// One saved world as the worlds list shows it.
struct SaveInfo {
  std::string name;
  int64_t savedAt = 0;            // the file's last write, seconds since 1970 (UTC)
  uint64_t bytes = 0;             // the save's size on disk
  std::filesystem::path picture;  // the picture taken at the save; empty when there is none
                                  // or it is not one the game took (see LoadPicture)
};

class WorldSaves {
 public:
  explicit WorldSaves(std::filesystem::path folder) : folder_(std::move(folder)) {}

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path PathOf(std::string_view name) const;  // no check of the name

  // A bad name is refused before the file system sees it. A failed write keeps the old save.
  SaveResult Save(const World& world, std::string_view name, const PlayerPlace* place = nullptr);
  // The same from a snapshot; safe on any thread.
  SaveResult Write(const WorldSnapshot& snapshot, std::string_view name) const;
  // A missing, damaged, truncated or foreign file is refused and the world is left as it was.
  // `place`, when given, receives the saved player's place (none for an older save).
  SaveResult Load(World& world, std::string_view name, std::optional<PlayerPlace>* place = nullptr);

  // The saves in the folder with valid names, the latest first (then by name).
  std::vector<SaveInfo> List() const;
  // Removes the save and its picture; refused for a bad name or a missing save.
  SaveResult Delete(std::string_view name);
  // Where the picture of a save goes: beside it, as a PNG.
  std::filesystem::path PictureOf(std::string_view name) const;

  std::function<void(std::string_view name)> loadStarting;  // before anything is read

 private:
  std::filesystem::path folder_;
};

}  // namespace voxel
