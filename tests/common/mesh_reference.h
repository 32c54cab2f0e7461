// A plain reference for chunk meshers: one face per visible voxel side, found cell by cell,
// and a mesh taken apart into the same unit faces, so that any mesher (with any merging and
// any quad format) can be held to it on random chunks. Header-only: every test binary
// compiles tests/common, and only the voxel ones link the voxel engine.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

#include "platform/voxel/chunk.h"
#include "platform/voxel/chunk_mesh.h"
#include "platform/voxel/chunk_mesher.h"
#include "platform/voxel/mesh_palette.h"

namespace testing_support {

// One visible side of one voxel, with what it shows.
struct UnitFace {
  int x = 0, y = 0, z = 0;  // the cell within the chunk
  int face = 0;             // voxel::Face
  int light = 0;            // sun << 4 | torch of the cell in front
  int tile = 0;             // the type's tile for that side
  uint32_t color = 0;       // type colour times tint, RGBA bytes in memory order
  auto Key() const { return std::tie(x, y, z, face, light, tile, color); }
  friend bool operator<(const UnitFace& a, const UnitFace& b) { return a.Key() < b.Key(); }
  friend bool operator==(const UnitFace& a, const UnitFace& b) { return a.Key() == b.Key(); }
};

inline uint32_t PackedColor(voxel::Color32 c) {
  uint32_t w;
  std::memcpy(&w, &c, 4);
  return w;
}

inline voxel::Color32 Tinted(voxel::Color32 a, voxel::Color32 t) {
  auto m = [](uint8_t p, uint8_t q) { return static_cast<uint8_t>((p * q + 127) / 255); };
  return {m(a.r, t.r), m(a.g, t.g), m(a.b, t.b), m(a.a, t.a)};
}

// Every side of a solid or liquid cell that is not hidden: a neighbour (across the border in
// the neighbour chunk; a missing one is open air) that is solid and fully opaque hides it,
// and so does one of the same type when the cell itself is see-through. Sorted.
inline std::vector<UnitFace> ReferenceFaces(const voxel::MeshInput& in) {
  using namespace voxel;
  std::vector<UnitFace> out;
  auto cellAt = [&](int x, int y, int z, int f, bool& exists) {
    exists = true;
    if (x >= 0 && y >= 0 && z >= 0 && x < 16 && y < 16 && z < 16) return in.chunk->Get(x, y, z);
    const Chunk* n = in.neighbours[f];
    exists = n != nullptr;
    return n ? n->Get(x & 15, y & 15, z & 15) : Voxel{};
  };
  for (int i = 0; i < kChunkVolume; ++i) {
    const Voxel v = in.chunk->Get(i);
    if (v.Content() != VoxelContent::Solid && v.Content() != VoxelContent::Liquid) continue;
    const int x = IndexX(i), y = IndexY(i), z = IndexZ(i);
    const MeshPalette::Entry& pe = in.palette->types[v.type];
    for (int f = 0; f < kFaceCount; ++f) {
      bool exists = false;
      const Voxel n = cellAt(x + int(kFaceStep[f].x), y + int(kFaceStep[f].y),
                             z + int(kFaceStep[f].z), f, exists);
      if (n.Occludes()) continue;
      if (exists && !v.Occludes() && n.type == v.type) continue;
      const int tile = f == kPosY ? pe.tileTop : f == kNegY ? pe.tileBottom : pe.tileSide;
      const int light = exists ? n.light : kMaxLight << 4;
      out.push_back({x, y, z, f, light, tile, PackedColor(Tinted(pe.color, in.chunk->TintAt(i)))});
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The unit faces a mesh's quads (voxel::PackedQuad) cover. Sorted.
inline std::vector<UnitFace> FacesOf(const voxel::ChunkMesh& mesh) {
  std::vector<UnitFace> out;
  for (const voxel::PackedQuad& q : mesh.quads) {
    const int f = q.FaceOf(), normal = f / 2;
    // Columns run along z for the x faces and x otherwise; rows along z for the y faces.
    const int col = normal == 0 ? 2 : 0, row = normal == 1 ? 2 : 1;
    int size[3] = {1, 1, 1};
    size[col] = q.Width();
    size[row] = q.Height();
    for (int x = q.X(); x < q.X() + size[0]; ++x)
      for (int y = q.Y(); y < q.Y() + size[1]; ++y)
        for (int z = q.Z(); z < q.Z() + size[2]; ++z)
          out.push_back({x, y, z, f, q.Light(), q.tile, PackedColor(q.color)});
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A chunk of random cells: each empty or one of `types` (a share `fill` of them filled), with
// random light and now and then a tint, so that merging has both runs and breaks to find.
inline void FillRandomChunk(voxel::Chunk& chunk, const voxel::VoxelCatalogue& catalogue,
                            const std::vector<voxel::VoxelTypeId>& types, double fill,
                            uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> share(0, 1);
  std::uniform_int_distribution<size_t> pick(0, types.size() - 1);
  std::uniform_int_distribution<int> level(0, 15);
  for (int i = 0; i < voxel::kChunkVolume; ++i) {
    voxel::Voxel v;
    if (share(random) < fill) v = catalogue.MakeVoxel(types[pick(random)]);
    // Light in runs, as a lit world has it, with some cells apart.
    v.SetSun(share(random) < 0.8 ? 15 : static_cast<uint8_t>(level(random)));
    v.SetTorch(share(random) < 0.9 ? 0 : static_cast<uint8_t>(level(random)));
    chunk.Set(i, v);
    if (v.HasContent() && share(random) < 0.05) chunk.SetTint(i, {200, 120, 40, 255});
  }
}

}  // namespace testing_support
