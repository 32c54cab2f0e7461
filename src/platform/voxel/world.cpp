/*
 * Keeps the loaded chunks together with their light and meshes, and applies voxel edits to them. A
 * chunk enters by generation on demand, by GenerateApart followed by AddGenerated, or ready-made
 * through AdoptChunk; each way lights it or queues its neighbours, then raises chunkAdded. An edit
 * runs from PlaceVoxel through WriteVoxel to the light engine, which adds to a set of dirty
 * chunks, and Apply then rebuilds those at once or leaves them in pendingRemesh_. FlushRemesh and
 * EndBatch drain that set. A chunk's rendered flag means that it has been meshed, and most
 * queueing skips chunks without it.
 */
#include "platform/voxel/world.h"

#include <algorithm>
#include <cstdlib>

#include "platform/engine/log.h"

namespace voxel {

// The generator's way into one chunk. Bad cells are skipped and unknown types become a default
// voxel; only the first refusal per writer is logged, so a faulty generator cannot flood the log.
class World::Writer : public VoxelWriter {
 public:
  Writer(Chunk& chunk, const VoxelCatalogue& catalogue) : chunk_(chunk), catalogue_(catalogue) {}
  void Fill(VoxelTypeId type) override { chunk_.Fill(Make(type)); }
  void Set(int x, int y, int z, VoxelTypeId type) override {
    // One test covers all six bounds: 15|15|15 is 15 and passes, 16 sets a higher bit, and a
    // negative value turns huge as unsigned.
    if (static_cast<unsigned>(x | y | z) >= 16u) {
      Refuse("a cell outside the chunk");
      return;
    }
    chunk_.Set(VoxelIndex(x, y, z), Make(type));
  }

 private:
  Voxel Make(VoxelTypeId type) {
    if (type >= catalogue_.Size()) {
      Refuse("an unknown voxel type");
      return {};
    }
    return catalogue_.MakeVoxel(type);
  }
  void Refuse(const char* what) {
    if (!warned_) engine::Log::Error(std::string("terrain generator wrote ") + what);
    warned_ = true;
  }
  Chunk& chunk_;
  const VoxelCatalogue& catalogue_;
  bool warned_ = false;
};

World::World(const VoxelCatalogue& catalogue, std::unique_ptr<ChunkGenerator> generator,
             uint64_t seed)
    : catalogue_(catalogue),
      generator_(std::move(generator)),
      seed_(seed),
      light_(chunks_, catalogue),
      palette_(MeshPalette::From(catalogue)) {}

World::~World() = default;

Chunk& World::GetChunk(ChunkPos pos) {
  bool created = false;
  Chunk& c = chunks_.GetOrAdd(pos, &created);
  if (created) Populate(c);
  return c;
}

// Touches no chunk but the one given, and takes the seed as a parameter, so GenerateApart can fill
// a chunk that is not in the world yet.
void World::Generate(Chunk& c, uint64_t seed) const {
  if (!generator_) return;
  Writer writer(c, catalogue_);
  {
    // Generators keep caches of their own: one chunk at a time, whichever thread asks.
    std::lock_guard lock(generating_);
    c.aboveSurface = generator_->Generate(seed, c.position(), writer).aboveSurface;
  }
  c.TryCollapse();
}

std::unique_ptr<Chunk> World::GenerateApart(ChunkPos pos, uint64_t seed) const {
  auto c = std::make_unique<Chunk>(pos);
  Generate(*c, seed);
  return c;
}

Chunk* World::AddGenerated(std::unique_ptr<Chunk> chunk, uint64_t seed) {
  // A Reset to another seed since generation began makes the chunk stale; it is destroyed on
  // return, as is one whose place is taken.
  if (seed != seed_ || chunks_.Find(chunk->position())) return nullptr;  // made in the meantime
  if (!InWorld(chunk->position())) return nullptr;
  Chunk& c = *chunk;
  chunks_.Put(std::move(chunk));
  Settle(c);
  return &c;
}

void World::Populate(Chunk& c) {
  Generate(c, seed_);
  Settle(c);
}

// Only neighbours that already have a mesh are queued; the new chunk gets its first mesh when
// something calls Remesh for it.
void World::Settle(Chunk& c) {
  c.populated = true;
  RemeshSet dirty;
  light_.LightNewChunk(c, dirty);
  for (const ChunkPos& p : dirty.Items()) {
    const Chunk* other = chunks_.Find(p);
    if (other && other->rendered) pendingRemesh_.insert(p);
  }
  if (events.chunkAdded) events.chunkAdded(c);
}

Chunk* World::ChunkAt(engine::Vec3d world, bool create) {
  const std::optional<VoxelPos> cell = VoxelAtWorld(world);
  if (!cell) return nullptr;
  return create ? &GetChunk(ChunkOf(*cell)) : chunks_.Find(ChunkOf(*cell));
}

// Distance is horizontal only, so whole columns go together, except that modified chunks stay
// however far away. With radius 4, an offset of (4, 0) gives 16 and stays, while (3, 3) gives 18
// and goes.
size_t World::UnloadBeyond(ChunkPos centre, int radius) {
  // Collected first, because taking chunks out during ForEach would change the container being
  // walked.
  std::vector<ChunkPos> drop;
  chunks_.ForEach([&](const Chunk& c) {
    const ChunkPos p = c.position();
    const int64_t dx = p.x - centre.x, dz = p.z - centre.z;
    if (!c.modified && dx * dx + dz * dz > int64_t{radius} * radius) drop.push_back(p);
  });
  for (const ChunkPos& p : drop) {
    std::unique_ptr<Chunk> c = chunks_.Take(p);
    // The chunk has left the map by now but lives until the end of this pass, so handlers can
    // still read it.
    if (events.chunkRemoved) events.chunkRemoved(*c);
    meshes_.erase(p);
    shown_.erase(p);
    far_.Touch(p);
    pendingRemesh_.erase(p);
  }
  return drop.size();
}

void World::Reserve(size_t count) {
  chunks_.Reserve(count);
  meshes_.reserve(count);
}

void World::Reset(uint64_t seed) {
  if (events.chunkRemoved) chunks_.ForEach([&](Chunk& c) { events.chunkRemoved(c); });
  chunks_.Clear();
  meshes_.clear();
  shown_.clear();
  far_.Clear();
  pendingRemesh_.clear();
  batchEdited_.clear();
  waterFront_.clear();
  seed_ = seed;
}

// Replaces any chunk at the position. Without relight the chunk keeps the light levels it came
// with, and just its face neighbours are queued, since their meshes are built from this chunk too.
void World::AdoptChunk(std::unique_ptr<Chunk> chunk, bool relight) {
  const ChunkPos pos = chunk->position();
  if (std::unique_ptr<Chunk> old = chunks_.Take(pos); old && events.chunkRemoved) {
    events.chunkRemoved(*old);
  }
  meshes_.erase(pos);
  shown_.erase(pos);
  far_.Touch(pos);
  chunk->populated = true;
  chunk->rendered = false;
  Chunk& c = *chunk;
  chunks_.Put(std::move(chunk));
  RemeshSet dirty;
  if (relight) {
    light_.LightNewChunk(c, dirty);
  } else {
    for (const ChunkPos& step : kChunkStep)
      dirty.Add(pos + step);
  }
  for (const ChunkPos& p : dirty.Items()) {
    const Chunk* other = chunks_.Find(p);
    if (other && other->rendered) pendingRemesh_.insert(p);
  }
  if (events.chunkAdded) events.chunkAdded(c);
}

Color32 World::TintAt(VoxelPos p) const {
  const Chunk* c = chunks_.Find(ChunkOf(p));
  return c ? c->TintAt(LocalIndexOf(p)) : Color32::White();
}

bool World::PlaceVoxel(VoxelPos p, std::optional<VoxelTypeId> type, Color32 tint,
                       bool refreshMesh) {
  const VoxelTypeId id = type.value_or(catalogue_.DefaultType());
  if (id >= catalogue_.Size()) {
    engine::Log::Warning("place voxel: unknown voxel type " + std::to_string(id));
    return false;
  }
  // Air is refused only as a missing default; a caller who names it explicitly clears the cell.
  if (!type && id == kAir) {
    engine::Log::Warning("place voxel: the catalogue has no default voxel type");
    return false;
  }
  if (!WriteVoxel(p, catalogue_.MakeVoxel(id), tint, refreshMesh)) return false;
  // Keeps UnloadBeyond from dropping the edit. WriteVoxel alone does not set this.
  chunks_.Find(ChunkOf(p))->modified = true;
  return true;
}

bool World::WriteVoxel(VoxelPos p, Voxel v, Color32 tint, bool refreshMesh) {
  // Must come before GetChunk, which would create and generate a chunk for any position.
  if (!InWorld(p)) {
    engine::Log::Warning("voxel edit outside the world's range refused");
    return false;
  }
  Chunk& c = GetChunk(ChunkOf(p));
  const int index = LocalIndexOf(p);
  const Voxel before = c.Get(index);
  v.light = before.light;  // the light engine works from the old levels
  c.Set(index, v);
  c.SetTint(index, v.type == kAir ? Color32::White() : tint);
  RemeshSet dirty;
  dirty.AddCell(p);
  light_.OnVoxelChanged(p, before, dirty);
  Apply(dirty, c.position(), refreshMesh);
  ++edits_;
  if (events.voxelWritten) events.voxelWritten(p, before, v);
  return true;
}

// Inside a batch everything is queued, whatever refreshMesh says. Outside one, the edited chunk is
// rebuilt even if it never had a mesh, the others only if they had.
void World::Apply(const RemeshSet& dirty, ChunkPos edited, bool refreshMesh) {
  if (batchDepth_ > 0) {
    for (const ChunkPos& p : dirty.Items())
      pendingRemesh_.insert(p);
    batchEdited_.insert(edited);
    return;
  }
  for (const ChunkPos& p : dirty.Items()) {
    const Chunk* c = chunks_.Find(p);
    if (!c || !c->populated) continue;
    if (refreshMesh && (c->rendered || p == edited)) {
      Remesh(p);
      pendingRemesh_.erase(p);
    } else if (c->rendered) {
      pendingRemesh_.insert(p);
    }
  }
}

void World::EndBatch() {
  // Batches nest: closing an inner one takes the depth from 2 to 1 and returns, and the outermost
  // does the rebuilding.
  if (--batchDepth_ > 0) return;
  // A copy, since the loop erases from the set. It also holds chunks that were waiting before the
  // batch began.
  std::vector<ChunkPos> todo(pendingRemesh_.begin(), pendingRemesh_.end());
  for (const ChunkPos& p : todo) {
    const Chunk* c = chunks_.Find(p);
    if (c && c->populated && (c->rendered || batchEdited_.count(p))) {
      Remesh(p);
      pendingRemesh_.erase(p);
    } else if (!c || !c->rendered) {
      pendingRemesh_.erase(p);
    }
  }
  batchEdited_.clear();
}

MeshInput World::InputFor(const Chunk& chunk) const {
  MeshInput in;
  in.chunk = &chunk;
  in.palette = &palette_;
  for (int f = 0; f < kFaceCount; ++f) {
    in.neighbours[f] = chunks_.Find(chunk.position() + kChunkStep[f]);
  }
  return in;
}

bool World::Remesh(ChunkPos pos) {
  Chunk* c = chunks_.Find(pos);
  if (!c || !c->populated) return false;
  ChunkMesh& mesh = meshes_[pos];
  mesher_.Build(InputFor(*c), mesh);
  // shown_ points into meshes_ and at the chunk, so the entries must be dropped together. An empty
  // mesh stays in meshes_ but is not shown, and the chunk still counts as rendered, so later
  // changes nearby rebuild it.
  if (mesh.QuadCount() > 0) {
    shown_[pos] = {c, &mesh};
  } else {
    shown_.erase(pos);
  }
  far_.Touch(pos);
  c->rendered = true;
  if (events.chunkMeshed) events.chunkMeshed(*c);
  return true;
}

const ChunkMesh* World::MeshOf(ChunkPos pos) const {
  auto it = meshes_.find(pos);
  return it == meshes_.end() ? nullptr : &it->second;
}

void World::Redraw(ChunkPos pos, RedrawOptions options) {
  Chunk* c = chunks_.Find(pos);
  if (!c) return;
  RemeshSet dirty;
  dirty.Add(pos);
  if (options.neighbours) {
    for (const ChunkPos& step : kChunkStep)
      dirty.Add(pos + step);
  }
  if (options.light) light_.RelightChunk(*c, dirty);
  if (!options.mesh) {
    for (const ChunkPos& p : dirty.Items()) {
      if (const Chunk* o = chunks_.Find(p); o && o->rendered) pendingRemesh_.insert(p);
    }
    return;
  }
  // The light pass may touch more chunks; those become pending, the asked ones are rebuilt.
  for (const ChunkPos& p : dirty.Items()) {
    // A step sum of 1 means a shared face: from (0,0,0), (1,0,0) is rebuilt now, while (1,1,0)
    // sums to 2 and waits.
    const bool asked =
        p == pos || (options.neighbours &&
                     std::abs(p.x - pos.x) + std::abs(p.y - pos.y) + std::abs(p.z - pos.z) == 1);
    if (asked) {
      if (Remesh(p)) pendingRemesh_.erase(p);
    } else if (const Chunk* o = chunks_.Find(p); o && o->rendered) {
      pendingRemesh_.insert(p);
    }
  }
}

size_t World::FlushRemesh(size_t maxChunks) {
  size_t done = 0;
  while (done < maxChunks && !pendingRemesh_.empty()) {
    const ChunkPos p = *pendingRemesh_.begin();
    pendingRemesh_.erase(pendingRemesh_.begin());
    // Entries whose chunk is gone are discarded without counting against maxChunks.
    if (Remesh(p)) ++done;
  }
  return done;
}

std::vector<ChunkPos> World::PendingRemesh() const {
  return {pendingRemesh_.begin(), pendingRemesh_.end()};
}

}  // namespace voxel
