// What the mesher needs per voxel type, taken from the catalogue once.
#pragma once

#include <array>
#include <cstdint>

#include "platform/voxel/voxel_catalogue.h"

namespace voxel {

struct MeshPalette {
  struct Entry {
    Color32 color;        // the type's colour; white (with its alpha) when it has tiles
    uint32_t packed = 0;  // the colour's four bytes as one word
    uint16_t tileTop = 0xFFFF, tileSide = 0xFFFF, tileBottom = 0xFFFF;
    // A quad's colour and tile as they lie in it, one word for the top, the sides and the
    // bottom, so an untinted face is written with one store.
    static constexpr uint64_t kWhiteUntextured = 0xFFFF'FFFFFFFFull;
    uint64_t quadTail[3] = {kWhiteUntextured, kWhiteUntextured, kWhiteUntextured};
  };
  std::array<Entry, 256> types{};

  static MeshPalette From(const VoxelCatalogue& catalogue);
};

}  // namespace voxel
