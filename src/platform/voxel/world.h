// The voxel world's data: chunks, their meshes, light, the floating origin and the edit paths
// that keep light and meshes current.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/voxel/chunk_generator.h"
#include "platform/voxel/chunk_map.h"
#include "platform/voxel/chunk_mesher.h"
#include "platform/voxel/far_meshes.h"
#include "platform/voxel/floating_origin.h"
#include "platform/voxel/light_engine.h"
#include "platform/voxel/voxel_catalogue.h"
#include "platform/voxel/voxel_removal.h"

namespace voxel {

// Moments the runtime hangs its scene objects on.
struct WorldEvents {
  std::function<void(Chunk&)> chunkAdded;    // generated or loaded, populated and lit
  std::function<void(Chunk&)> chunkMeshed;   // its mesh was rebuilt: upload it
  std::function<void(Chunk&)> chunkRemoved;  // about to be dropped: release its scene object
  // A cell was written (placed, removed, replaced), with what it held and holds now.
  std::function<void(VoxelPos, Voxel before, Voxel after)> voxelWritten;
};

struct RedrawOptions {
  bool neighbours = false;  // the six face neighbours too
  bool light = true;        // recompute the light map first
  bool mesh = true;
};

class World {
 public:
  // The catalogue must outlive the world. Without a generator new chunks are empty air.
  World(const VoxelCatalogue& catalogue, std::unique_ptr<ChunkGenerator> generator,
        uint64_t seed = 0);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  const VoxelCatalogue& catalogue() const { return catalogue_; }
  uint64_t seed() const { return seed_; }
  ChunkMap& chunks() { return chunks_; }
  const ChunkMap& chunks() const { return chunks_; }
  FloatingOrigin& origin() { return origin_; }
  const FloatingOrigin& origin() const { return origin_; }
  LightEngine& light() { return light_; }

  WorldEvents events;
  RemovalSlots removal;  // hook slots of the removal routine

  // Chunks.
  Chunk* FindChunk(ChunkPos pos) { return chunks_.Find(pos); }
  const Chunk* FindChunk(ChunkPos pos) const { return chunks_.Find(pos); }
  Chunk& GetChunk(ChunkPos pos);  // generates, lights and announces a missing chunk
  // A chunk generated with `seed`, outside the world: safe on any thread, one generation at a
  // time. AddGenerated puts it in, lit and announced, unless the seed has changed since or the
  // position is taken (then null).
  std::unique_ptr<Chunk> GenerateApart(ChunkPos pos, uint64_t seed) const;
  Chunk* AddGenerated(std::unique_ptr<Chunk> chunk, uint64_t seed);
  Chunk* ChunkAt(engine::Vec3d world, bool create);  // none outside the world's range
  // Drops unmodified chunks whose column lies farther than `radius` chunks from `centre`'s.
  size_t UnloadBeyond(ChunkPos centre, int radius);
  // Room for `count` chunks and their meshes (see ChunkMap::Reserve).
  void Reserve(size_t count);
  // Drops every chunk and mesh and starts over with this seed (used by loading).
  void Reset(uint64_t seed);
  // Adds a chunk made elsewhere (a loaded save), replacing one at the same position. With
  // `relight` its light is worked out again together with its surroundings; without, the
  // light it carries is kept (a save restored into an empty world is consistent already).
  void AdoptChunk(std::unique_ptr<Chunk> chunk, bool relight = true);

  // Voxels. Cells of missing chunks read as air.
  Voxel VoxelAt(VoxelPos p) const { return chunks_.Get(p); }
  Color32 TintAt(VoxelPos p) const;
  // Places a voxel of `type` (the catalogue's default when none) with a tint. Creates the
  // chunk when needed. Light is always refreshed; meshes only when `refreshMesh` is set.
  bool PlaceVoxel(VoxelPos p, std::optional<VoxelTypeId> type, Color32 tint = Color32::White(),
                  bool refreshMesh = true);
  // The general edit: writes `v` (its light is recomputed), refreshes light, and the meshes
  // of the chunk and of the neighbours whose shared border changed. Does not mark the chunk
  // modified; callers that record changes do that.
  bool WriteVoxel(VoxelPos p, Voxel v, Color32 tint, bool refreshMesh);
  // Counts the cells written since the world was made: a save knows by it whether the world
  // changed after it.
  uint64_t Edits() const { return edits_; }

  // Meshes, kept apart from the chunk data.
  const ChunkMesh* MeshOf(ChunkPos pos) const;
  // The chunks whose meshes hold quads, with them: what a renderer draws, without a walk over
  // the many chunks of air and rock.
  template <class Fn>
  void ForEachShownMesh(Fn&& visit) const {  // visit(const Chunk&, const ChunkMesh&)
    for (const auto& [pos, shown] : shown_)
      visit(*shown.chunk, *shown.mesh);
  }
  void Redraw(ChunkPos pos, RedrawOptions options = {});
  bool Remesh(ChunkPos pos);  // false when the chunk is missing or not populated
  // The coarser meshes of far blocks, rebuilt when a chunk they read changes.
  const FarMeshes& far() const { return far_; }
  // Builds the far meshes the view around `centre` needs while `timeLeft`; how many.
  size_t BuildFarMeshes(ChunkPos centre, int viewRadius, const std::function<bool()>& timeLeft) {
    return far_.Update(chunks_, palette_, centre, viewRadius, timeLeft);
  }

  // Chunks waiting for a rebuild because light or a neighbour changed under them.
  size_t PendingRemeshCount() const { return pendingRemesh_.size(); }
  size_t FlushRemesh(size_t maxChunks);  // nearest-first order is the streamer's business
  std::vector<ChunkPos> PendingRemesh() const;

  // Edits inside a batch defer their remeshing until the outermost batch ends, so each
  // chunk is rebuilt once (area damage, collapses).
  void BeginBatch() { ++batchDepth_; }
  void EndBatch();

  // Water that still has to flow on; the streamer spends part of each frame on it.
  std::deque<VoxelPos>& waterFront() { return waterFront_; }

 private:
  class Writer;
  void Generate(Chunk& chunk, uint64_t seed) const;
  void Populate(Chunk& chunk);
  void Settle(Chunk& chunk);  // a generated chunk joins: populated, lit, announced
  void Apply(const RemeshSet& dirty, ChunkPos edited, bool refreshMesh);
  MeshInput InputFor(const Chunk& chunk) const;

  const VoxelCatalogue& catalogue_;
  std::unique_ptr<ChunkGenerator> generator_;
  mutable std::mutex generating_;
  uint64_t seed_;
  ChunkMap chunks_;
  FloatingOrigin origin_;
  LightEngine light_;
  MeshPalette palette_;
  ChunkMesher mesher_;
  std::unordered_map<ChunkPos, ChunkMesh, ChunkPosHash> meshes_;
  struct Shown {
    const Chunk* chunk;
    const ChunkMesh* mesh;  // in meshes_, whose nodes stay put
  };
  std::unordered_map<ChunkPos, Shown, ChunkPosHash> shown_;  // the meshes with quads
  FarMeshes far_;
  std::unordered_set<ChunkPos, ChunkPosHash> pendingRemesh_;
  std::unordered_set<ChunkPos, ChunkPosHash> batchEdited_;
  int batchDepth_ = 0;
  std::deque<VoxelPos> waterFront_;
  uint64_t edits_ = 0;
};

// Keeps a batch open for its lifetime.
class EditBatch {
 public:
  explicit EditBatch(World& world) : world_(world) { world_.BeginBatch(); }
  ~EditBatch() { world_.EndBatch(); }
  EditBatch(const EditBatch&) = delete;
  EditBatch& operator=(const EditBatch&) = delete;

 private:
  World& world_;
};

}  // namespace voxel
