#include "platform/voxel/mesh_palette.h"

#include <cstring>

#include "platform/voxel/chunk_mesh.h"

namespace voxel {

namespace {
uint16_t Tile(int t) {
  return t < 0 || t >= kUntextured ? kUntextured : static_cast<uint16_t>(t);
}
}  // namespace

MeshPalette MeshPalette::From(const VoxelCatalogue& catalogue) {
  MeshPalette p;
  for (const VoxelType& t : catalogue.Types()) {
    const uint16_t top = Tile(t.tileTop), side = Tile(t.tileSide), bottom = Tile(t.tileBottom);
    // A tile carries the type's colours itself, so its faces take only the tint (and the
    // type's alpha, which says how clear water or glass is).
    const bool textured = top != kUntextured || side != kUntextured || bottom != kUntextured;
    const Color32 color = textured ? Color32{255, 255, 255, t.color.a} : t.color;
    uint32_t packed;
    std::memcpy(&packed, &color, sizeof(packed));
    MeshPalette::Entry& e = p.types[t.id];
    e = {color, packed, top, side, bottom, {}};
    const uint16_t tiles[3] = {top, side, bottom};
    for (int k = 0; k < 3; ++k)
      e.quadTail[k] = uint64_t{packed} | uint64_t{tiles[k]} << 32;
  }
  return p;
}

}  // namespace voxel
