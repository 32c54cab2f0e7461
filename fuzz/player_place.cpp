// The player's place in a save, as the game uses it: the input stands where a save keeps the
// place (after the seed, before the voxel type table of an unedited world's save). A place the
// loader takes puts the player somewhere in the world, looking a way it can look, and the place
// the game then reads back from the player is saved and loaded again as it is.
#include <cmath>
#include <vector>

#include "platform/voxel/player.h"
#include "save_round_trip.h"

namespace {

// An unedited world's payload: the seed, no place (one byte), the voxel type table, no chunks.
const std::vector<uint8_t>& EmptyPayload() {
  static const std::vector<uint8_t> raw = [] {
    const voxel::World world(fuzz::ShippedCatalogue(), nullptr, 42);
    const std::vector<uint8_t> file = voxel::EncodeWorld(world);
    std::vector<uint8_t> out(ZSTD_getFrameContentSize(file.data() + 40, file.size() - 40));
    FUZZ_CHECK(ZSTD_decompress(out.data(), out.size(), file.data() + 40, file.size() - 40) ==
               out.size());
    FUZZ_CHECK(out.size() > 9 && out[8] == 0);
    return out;
  }();
  return raw;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  const std::vector<uint8_t>& empty = EmptyPayload();
  std::vector<uint8_t> payload(empty.begin(), empty.begin() + 8);
  payload.insert(payload.end(), data, data + size);
  payload.insert(payload.end(), empty.begin() + 9, empty.end());
  const std::vector<uint8_t> file =
      fuzz::Seal(voxel::kSaveFormatVersion, payload.data(), payload.size());
  voxel::SavedWorld saved;
  if (!voxel::DecodeWorld(file.data(), file.size(), fuzz::ShippedCatalogue(), saved) ||
      !saved.place) {
    return 0;
  }

  voxel::Player player;
  player.Teleport(saved.place->position);
  player.Look(saved.place->yawDegrees, saved.place->pitchDegrees);
  FUZZ_CHECK(voxel::VoxelAtWorld(player.position));
  FUZZ_CHECK(std::isfinite(player.yawDegrees) && std::fabs(player.yawDegrees) < 360);
  FUZZ_CHECK(player.pitchDegrees >= -89 && player.pitchDegrees <= 89);

  const voxel::PlayerPlace place{player.position, player.yawDegrees, player.pitchDegrees,
                                 saved.place->selectedItem};
  voxel::World world(fuzz::ShippedCatalogue(), nullptr);
  voxel::ApplySavedWorld(world, std::move(saved));
  const std::vector<uint8_t> again = voxel::EncodeWorld(world, &place);
  voxel::SavedWorld back;
  FUZZ_CHECK(voxel::DecodeWorld(again.data(), again.size(), fuzz::ShippedCatalogue(), back));
  FUZZ_CHECK(back.place && back.place->position == place.position &&
             back.place->yawDegrees == place.yawDegrees &&
             back.place->pitchDegrees == place.pitchDegrees &&
             back.place->selectedItem == place.selectedItem);
  return 0;
}
