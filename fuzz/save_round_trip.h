// What a decoded save promises, checked by both save fuzzers: a refusal leaves nothing behind,
// and an accepted save, put into a world and saved again, reads back the same.
#pragma once

#include <zstd.h>

#include <cstring>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "platform/voxel/crc32.h"
#include "platform/voxel/world.h"
#include "platform/voxel/world_saves.h"

namespace fuzz {

// A save file around a payload, as EncodeWorld writes it: magic, version, flags, raw and packed
// sizes, the packed payload's CRC-32, the header's CRC-32, then one zstd frame with its
// checksum. Sealed here, every input reaches the payload's parser past the checksums.
inline std::vector<uint8_t> Seal(uint32_t version, const uint8_t* payload, size_t size) {
  constexpr size_t kHeader = 40;
  std::vector<uint8_t> file(kHeader + ZSTD_compressBound(size));
  ZSTD_CCtx* cctx = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, 1);
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
  const size_t packed =
      ZSTD_compress2(cctx, file.data() + kHeader, file.size() - kHeader, payload, size);
  ZSTD_freeCCtx(cctx);
  FUZZ_CHECK(!ZSTD_isError(packed));
  file.resize(kHeader + packed);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(file.data() + at, &v, 4); };
  auto put64 = [&](size_t at, uint64_t v) { std::memcpy(file.data() + at, &v, 8); };
  std::memcpy(file.data(), "QRMWORLD", 8);
  put32(8, version);
  put32(12, 0);
  put64(16, size);
  put64(24, packed);
  put32(32, voxel::Crc32(file.data() + kHeader, packed));
  put32(36, voxel::Crc32(file.data(), 36));
  return file;
}

inline void CheckDecode(const uint8_t* data, size_t size) {
  const voxel::VoxelCatalogue& catalogue = ShippedCatalogue();
  voxel::SavedWorld saved;
  const voxel::SaveResult result = voxel::DecodeWorld(data, size, catalogue, saved);
  if (!result) {
    FUZZ_CHECK(!result.error.empty());
    FUZZ_CHECK(saved.chunks.empty() && saved.seed == 0 && !saved.place);
    return;
  }
  using Key = std::tuple<int32_t, int32_t, int32_t>;
  std::map<Key, std::pair<std::vector<voxel::Voxel>, std::vector<voxel::Color32>>> cells;
  for (const auto& c : saved.chunks) {
    FUZZ_CHECK(voxel::InWorld(c->position()));
    auto& [voxels, tints] = cells[{c->position().x, c->position().y, c->position().z}];
    for (int i = 0; i < voxel::kChunkVolume; ++i) {
      voxels.push_back(c->Get(i));
      tints.push_back(c->TintAt(i));
    }
  }
  FUZZ_CHECK(cells.size() == saved.chunks.size());
  const uint64_t seed = saved.seed;
  const std::optional<voxel::PlayerPlace> place = saved.place;

  voxel::World world(catalogue, nullptr);
  voxel::ApplySavedWorld(world, std::move(saved));
  const std::vector<uint8_t> again = voxel::EncodeWorld(world, place ? &*place : nullptr);
  voxel::SavedWorld back;
  FUZZ_CHECK(voxel::DecodeWorld(again.data(), again.size(), catalogue, back));
  FUZZ_CHECK(back.seed == seed && back.chunks.size() == cells.size());
  FUZZ_CHECK(back.place.has_value() == place.has_value());
  if (place) {
    FUZZ_CHECK(back.place->position == place->position);
    FUZZ_CHECK(back.place->yawDegrees == place->yawDegrees);
    FUZZ_CHECK(back.place->pitchDegrees == place->pitchDegrees);
    FUZZ_CHECK(back.place->selectedItem == place->selectedItem);
  }
  for (const auto& c : back.chunks) {
    const auto found = cells.find({c->position().x, c->position().y, c->position().z});
    FUZZ_CHECK(found != cells.end());
    const auto& [voxels, tints] = found->second;
    for (int i = 0; i < voxel::kChunkVolume; ++i) {
      const voxel::Voxel v = c->Get(i);
      FUZZ_CHECK(std::memcmp(&v, &voxels[i], sizeof v) == 0);
      const voxel::Color32 t = c->TintAt(i);
      FUZZ_CHECK(std::memcmp(&t, &tints[i], sizeof t) == 0);
    }
  }
}

}  // namespace fuzz
