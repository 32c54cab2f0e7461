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
    uint32_t packed;
    std::memcpy(&packed, &t.color, sizeof(packed));
    p.types[t.id] = {t.color, packed, Tile(t.tileTop), Tile(t.tileSide), Tile(t.tileBottom)};
  }
  return p;
}

}  // namespace voxel
