// The CPU-side mesh of one chunk, as a renderer uploads it.
#pragma once

#include <cstdint>

#include "platform/voxel/pod_buffer.h"
#include "platform/voxel/voxel.h"

namespace voxel {

constexpr uint16_t kUntextured = 0xFFFF;

struct MeshVertex {
  uint8_t x, y, z;   // corner within the chunk, 0..16 voxel units
  uint8_t face;      // Face the quad looks along: 0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z
  uint8_t light;     // sun << 4 | torch of the cell in front of the face
  uint8_t reserved;  // always 0
  uint16_t tile;     // texture atlas tile, kUntextured for colour only
  Color32 color;     // type colour times the voxel's tint
};
static_assert(sizeof(MeshVertex) == 12);

// Quads as two triangles each, counter-clockwise seen from the front. Indices of opaque quads
// come first; those from opaqueIndexCount on are translucent and drawn after, blended.
struct ChunkMesh {
  PodBuffer<MeshVertex> vertices;
  PodBuffer<uint32_t> indices;
  uint32_t opaqueIndexCount = 0;
  uint32_t version = 0;  // grows on every rebuild, so a renderer knows when to re-upload
  size_t QuadCount() const { return vertices.size() / 4; }
};

}  // namespace voxel
