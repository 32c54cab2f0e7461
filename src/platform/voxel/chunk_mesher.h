// Builds a chunk's face-culled, greedily merged mesh from the cell masks the chunks keep: a
// row of sixteen cells is culled with one AND-NOT per face direction, and which of a row's faces
// merge (equal type, light in front and tint) is found for the whole row at once, so that the
// quads come out of bit arithmetic. Faces look up light in the cell in front of them, so a
// chunk's mesh reads the border cells of its six face neighbours.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/voxel/chunk.h"
#include "platform/voxel/chunk_mesh.h"
#include "platform/voxel/mesh_palette.h"
#include "platform/voxel/mesh_planes.h"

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
  void Borders(const MeshInput& in);
  bool Hidden() const;  // every border of a uniform, occluding chunk is closed
  void FaceMasks(const ChunkMasks& m);
  void CullSameType(const ChunkMasks& m, const Voxel* v, const MeshInput& in);
  template <int F, bool kTinted>
  void CollectFace(const Voxel* v, const MeshInput& in);
  template <int F, bool kTinted, bool kPlanes>
  void CollectRows(uint32_t slices, const Voxel* v, const MeshInput& in);
  template <bool kTinted>
  void CollectAll(const Voxel* v, const MeshInput& in);
  // Cells that all carry one light, standing in for a missing or uniform neighbour's cells.
  const Voxel* FlatLight(uint8_t light);

  std::unique_ptr<Voxel[]> expanded_;  // a uniform chunk's cells, when it shows faces
  ChunkMasks uniform_{};               // and its masks
  // The neighbours' facing layers, as rows of this chunk's masks: y borders by z (bit x),
  // z borders by y (bit x), x borders by y (bit z).
  uint16_t borderOpaque_[kFaceCount][16];
  uint16_t borderDrawn_[kFaceCount][16];
  // Per direction, bit col: the face shows. The y faces are [slice][row], the others
  // [row][slice], so that each is one AND-NOT over the masks' own rows.
  uint16_t face_[kFaceCount][16][16];
  std::unique_ptr<Voxel[]> flatLight_;  // see FlatLight
  int flatLightValue_ = -1;             // what flatLight_ holds, none yet
  std::unique_ptr<MeshPlanes> planes_;  // filled for the first dense direction of a build
  bool planesFilled_ = false;
  std::unique_ptr<uint32_t[]> tint_;  // a tinted chunk's tints by cell, as packed colours
  PodBuffer<PackedQuad> opaque_, clear_;
  size_t opaqueCount_ = 0, clearCount_ = 0;
  uint32_t faceStart_[kFaceCount + 1] = {};
};

}  // namespace voxel
