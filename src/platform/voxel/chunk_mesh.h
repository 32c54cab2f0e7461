// The CPU-side mesh of one chunk, as a renderer uploads it.
#pragma once

#include <array>
#include <cstdint>

#include "platform/voxel/coords.h"
#include "platform/voxel/pod_buffer.h"
#include "platform/voxel/voxel.h"

namespace voxel {

constexpr uint16_t kUntextured = 0xFFFF;

// One face rectangle as the GPU reads it, twelve bytes: a renderer reads each quad whole and
// makes its corners from the vertex index. Width runs along the face's column axis (z for
// the x faces, x for the others), height along its row axis (z for the y faces, y otherwise).
struct PackedQuad {
  uint32_t place;  // lowest cell x | y << 4 | z << 8, (width - 1) << 12, (height - 1) << 16,
                   // face << 20, light << 24 (sun << 4 | torch of the cells in front)
  Color32 color;   // type colour times the voxel's tint
  uint16_t tile;   // texture atlas tile, kUntextured for colour only
  uint16_t reserved;

  int X() const { return place & 15; }
  int Y() const { return (place >> 4) & 15; }
  int Z() const { return (place >> 8) & 15; }
  int Width() const { return ((place >> 12) & 15) + 1; }
  int Height() const { return ((place >> 16) & 15) + 1; }
  int FaceOf() const { return (place >> 20) & 7; }
  uint8_t Light() const { return static_cast<uint8_t>(place >> 24); }
};
static_assert(sizeof(PackedQuad) == 12);

// The order of a mesh's opaque ranges: the positive direction of each axis, then the negative
// ones. An eye outside a chunk sees one direction of each axis, and this order makes half of
// those eight sets one run of quads (and most others two), so skipping the rest costs few draws.
constexpr Face kRangeOrder[kFaceCount] = {kPosX, kPosY, kPosZ, kNegX, kNegY, kNegZ};
constexpr int RangeOf(int face) {
  return (face & 1) * 3 + face / 2;
}

// Opaque quads come first, grouped by face direction, so that a renderer can skip the
// directions that face away from the camera; the translucent ones (water, glass) follow, to be
// drawn after, blended.
struct ChunkMesh {
  PodBuffer<PackedQuad> quads;
  // Range k, face kRangeOrder[k]'s opaque quads, is [faceStart[k], faceStart[k + 1]); the
  // translucent ones follow from faceStart[kFaceCount] on.
  std::array<uint32_t, kFaceCount + 1> faceStart{};
  uint32_t version = 0;  // grows on every rebuild, so a renderer knows when to re-upload

  size_t QuadCount() const { return quads.size(); }
  size_t OpaqueCount() const { return faceStart[kFaceCount]; }
  size_t UploadBytes() const { return quads.size() * sizeof(PackedQuad); }
};

}  // namespace voxel
