// Coarser meshes for chunks far from the player, built from the same cells: a block of
// 2x2x2 chunks (level 1) or 4x4x4 (level 2) is cut into 16^3 coarse cells of 2^3 or 4^3 cells
// and meshed like one chunk, so a renderer draws one mesh of few quads where it would draw up
// to 64 chunks. A coarse cell shows the topmost cube drawn among its cells (grass stays on
// top), and shows one wherever any of its cells is drawn: a coarse surface lies at or above the
// cells it stands for, never below. Its faces towards a neighbour block are hidden only where
// all the neighbour's cells behind them are opaque, so where a finer neighbour's surface lies
// lower the coarse block's side shows down to it, and no gap opens between the levels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/voxel/chunk_map.h"
#include "platform/voxel/chunk_mesh.h"
#include "platform/voxel/chunk_mesher.h"

namespace voxel {

constexpr int kFarLevels = 2;  // levels above the chunks' own meshes
// The distance in chunks (from the viewer to the nearest point of a block) from which a
// level is drawn, by level; a level also needs its block's mesh to be built.
constexpr int kFarRing[kFarLevels + 1] = {0, 6, 11};

constexpr int FarScale(int level) {
  return 1 << level;  // chunks (and cells) per coarse cell along each axis
}
// The level's block that holds a chunk (floor division, so negative positions work).
ChunkPos FarBlockOf(ChunkPos chunk, int level);
// Distance in chunks from chunk `from` to the nearest chunk of a level's block.
double FarBlockDistance(ChunkPos from, int level, ChunkPos block);

// Builds one block's coarse mesh; keeps scratch space, so keep one and reuse it.
class FarMesher {
 public:
  FarMesher();
  // Chunks that are missing or not populated read as open air; false (and `out` untouched)
  // when none of the block's is there.
  bool Build(const ChunkMap& chunks, const MeshPalette& palette, int level, ChunkPos block,
             ChunkMesh& out);

 private:
  bool Downsample(const ChunkMap& chunks, int level, ChunkPos block);
  void NeighbourLayer(const ChunkMap& chunks, int level, ChunkPos block, int face);

  Chunk centre_;
  std::unique_ptr<Chunk> neighbours_[kFaceCount];
  std::vector<Voxel> layer_;          // 16x16 coarse cells of one neighbour's facing layer
  std::vector<uint16_t> layerIndex_;  // and where each lies in the stand-in chunk
  ChunkMesher mesher_;
};

// The far meshes of a world: which blocks to (re)build, built within a time budget, nearest
// first, for the blocks in their level's ring around the player.
class FarMeshes {
 public:
  // A chunk's content, light or mesh changed, or it came or went: the blocks that read it
  // are built again when they are next needed.
  void Touch(ChunkPos chunk);
  void Clear();

  // Builds stale blocks whose level is drawn within `viewRadius` chunks of `centre` (those a
  // chunk nearer than their ring are let go) until `timeLeft` says no more; the number built.
  size_t Update(const ChunkMap& chunks, const MeshPalette& palette, ChunkPos centre, int viewRadius,
                const std::function<bool()>& timeLeft);
  size_t StaleCount() const;

  // The level's mesh of the block, built and current or being rebuilt; null when none.
  const ChunkMesh* Find(int level, ChunkPos block) const;
  // Every far mesh that holds quads: visit(level, block, mesh).
  template <class Fn>
  void ForEachShown(Fn&& visit) const {
    for (int level = 1; level <= kFarLevels; ++level)
      for (const auto& [block, mesh] : levels_[level].shown)
        visit(level, block, *mesh);
  }

 private:
  struct Level {
    std::unordered_map<ChunkPos, ChunkMesh, ChunkPosHash> meshes;
    std::unordered_map<ChunkPos, const ChunkMesh*, ChunkPosHash> shown;  // with quads
    std::unordered_set<ChunkPos, ChunkPosHash> stale;
  };
  void Drop(Level& level, ChunkPos block);

  Level levels_[kFarLevels + 1];  // [0] unused: the chunks' own meshes live in the world
  struct Candidate {
    double distance;
    int level;
    ChunkPos block;
  };
  std::vector<Candidate> candidates_;
  FarMesher mesher_;
  ChunkMesh scratch_;     // built into, then swapped with the kept mesh
  uint32_t version_ = 0;  // of every build, so no two far meshes ever share one
};

}  // namespace voxel
