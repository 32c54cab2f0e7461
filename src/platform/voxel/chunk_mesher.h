// Builds a chunk's face-culled mesh: faces are counted (and merged) first, then written into
// buffers of exactly that size. Faces look up light in the cell in front of them, so a chunk's
// mesh reads the border cells of its six face neighbours.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/voxel/chunk.h"
#include "platform/voxel/chunk_mesh.h"
#include "platform/voxel/mesh_palette.h"

namespace voxel {

struct MeshInput {
  const Chunk* chunk = nullptr;
  std::array<const Chunk*, kFaceCount> neighbours{};  // by Face; null reads as open air
  const MeshPalette* palette = nullptr;
};

// Holds scratch space, so keep one per thread and reuse it.
class ChunkMesher {
 public:
  ChunkMesher();
  void Build(const MeshInput& in, ChunkMesh& out);

  bool mergeFaces = true;  // greedy merging of equal neighbouring faces

 private:
  // Packed in words, not bytes: byte stores may alias anything, which keeps the compiler
  // from holding the mesher's state in registers.
  struct Quad {
    uint32_t place;  // slice | row << 8 | col << 16 | width << 24
    uint32_t look;   // height | light << 8 | tile << 16
    uint32_t color;  // type colour times tint, RGBA bytes in memory order
  };
  static constexpr int kClearSlots = 4;  // see-through types culled by bit masks per chunk

  bool HiddenUniform(const MeshInput& in) const;
  void BuildMasks(const Voxel* v, const MeshInput& in);
  template <int F>
  void CollectFace(const Voxel* v, const MeshInput& in);
  void Emit(ChunkMesh& out);
  template <int F>
  void EmitFace(size_t begin, size_t end, size_t& opaqueAt, size_t& clearAt,
                uint8_t* vertices) const;

  std::unique_ptr<Voxel[]> expanded_;      // a uniform chunk's cells, when it needs faces
  uint32_t occ_[18][18];                   // [y+1][z+1], bit x+1: cell occludes
  uint16_t vis_[16][16];                   // [y][z], bit x: cell is drawn
  uint16_t clear_[16][16];                 // drawn but not occluding: glass, water, leaves
  uint16_t clearOf_[kClearSlots][16][16];  // the same, one see-through type each
  uint16_t clearSlow_[16][16];             // see-through cells beyond the slots
  VoxelTypeId clearType_[kClearSlots];
  int clearSlots_ = 0;
  uint16_t masks_[kFaceCount][16][16];  // [face][slice][row], bit col: face exposed
  PodBuffer<Quad> quads_;               // grouped by face, in face order
  size_t quadCount_ = 0;
  size_t faceStart_[kFaceCount + 1] = {};
  size_t clearQuads_ = 0;  // quads that are not fully opaque
};

}  // namespace voxel
