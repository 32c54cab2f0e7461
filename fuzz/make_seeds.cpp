// Writes the generated seeds: world saves (whole files, and payloads behind a version byte)
// and a reminder file, each made by the game's own writers. Run from the repository's top:
//   cmake --build B --target fuzz_make_seeds && B/fuzz/fuzz_make_seeds fuzz
#include <zstd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/services/notification_file.h"
#include "platform/voxel/world.h"
#include "platform/voxel/world_saves.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const void* data, size_t size) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), size);
}

// The save as a file, and its payload behind the version byte save_payload reads.
void WriteSave(const fs::path& top, const std::string& name, const voxel::World& world,
               const voxel::PlayerPlace* place) {
  const std::vector<uint8_t> file = voxel::EncodeWorld(world, place);
  Write(top / "save_file/seeds" / (name + ".qworld"), file.data(), file.size());
  std::vector<uint8_t> payload(1 + ZSTD_getFrameContentSize(file.data() + 40, file.size() - 40));
  payload[0] = voxel::kSaveFormatVersion;
  ZSTD_decompress(payload.data() + 1, payload.size() - 1, file.data() + 40, file.size() - 40);
  Write(top / "save_payload/seeds" / (name + ".payload"), payload.data(), payload.size());
}

voxel::Chunk& Edited(voxel::World& world, voxel::ChunkPos pos) {
  voxel::Chunk& c = world.GetChunk(pos);
  c.modified = true;
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_make_seeds FUZZ_FOLDER\n");
    return 2;
  }
  const fs::path top = argv[1];
  fuzz::QuietLog();
  const voxel::VoxelCatalogue& catalogue = fuzz::ShippedCatalogue();
  const voxel::VoxelTypeId stone = *catalogue.IdOf("stone"), dirt = *catalogue.IdOf("dirt");

  voxel::World empty(catalogue, nullptr, 42);
  WriteSave(top, "empty", empty, nullptr);

  // A uniform chunk, one with a few cells set and a tint, and one at the world's far corner.
  voxel::World edited(catalogue, nullptr, 7);
  Edited(edited, {0, 0, 0}).Fill(catalogue.MakeVoxel(stone));
  voxel::Chunk& mixed = Edited(edited, {1, -2, 3});
  mixed.Set(5, catalogue.MakeVoxel(dirt));
  mixed.Set(300, catalogue.MakeVoxel(stone));
  mixed.SetTint(300, voxel::Color32{200, 10, 10, 255});
  Edited(edited, {voxel::kMaxChunkCoord, -voxel::kMaxChunkCoord - 1, 0})
      .Fill(catalogue.MakeVoxel(dirt));
  voxel::PlayerPlace place{{8.5, 70, -3.25}, 90, -10, "Grenade"};
  WriteSave(top, "edited", edited, &place);
  WriteSave(top, "edited-no-place", edited, nullptr);
  // Version 1 had no place: the same payload without its place flag.
  std::ifstream v2(top / "save_payload/seeds/edited-no-place.payload", std::ios::binary);
  std::vector<uint8_t> v1((std::istreambuf_iterator<char>(v2)), {});
  v1.erase(v1.begin() + 1 + 8);
  v1[0] = 1;
  Write(top / "save_payload/seeds/version1.payload", v1.data(), v1.size());

  services::NotificationState state;
  services::NotificationChannel channel;
  channel.id = "reminder10h";
  channel.name = "Morning";
  channel.description = "The 10:00 reminder";
  channel.vibrationPattern = {0, 250, 250, 250};
  state.channels.push_back(channel);
  services::ScheduledNotification scheduled;
  scheduled.id = 1;
  scheduled.request = {"reminder10h", "Quarrimo", "Come back", "icon", {1710496805}, 86400};
  scheduled.nextFire = {1710583205};
  state.scheduled.push_back(scheduled);
  state.shown.push_back({1, "reminder10h", "Quarrimo", "Come back", "icon", {1710496805}});
  state.nextId = 2;
  const std::string text = services::NotificationStateToJson(state);
  Write(top / "reminders/seeds/one-of-each.json", text.data(), text.size());
  const std::string none = services::NotificationStateToJson({});
  Write(top / "reminders/seeds/empty.json", none.data(), none.size());
  return 0;
}
