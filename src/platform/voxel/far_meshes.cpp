#include "platform/voxel/far_meshes.h"

#include <algorithm>
#include <cmath>

namespace voxel {

namespace {

constexpr uint8_t kSkyLight = kMaxLight << 4;  // what a missing chunk's cells show

int FloorDiv(int32_t v, int f) {
  return v >= 0 ? v / f : -((-v + f - 1) / f);
}

int Axis(const ChunkPos& p, int axis) {
  return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// The coarse cell standing for the f^3 cells of `c` from local (x, y, z): the topmost drawn
// cell among them, else open air as bright as its brightest open cell.
Voxel Coarse(const Chunk* c, int x, int y, int z, int f) {
  if (!c) {
    Voxel air;
    air.light = kSkyLight;
    return air;
  }
  if (c->IsUniform()) return c->UniformValue();
  const Voxel* v = c->Data();
  uint8_t sun = 0, torch = 0;
  for (int dy = f - 1; dy >= 0; --dy) {
    for (int dz = 0; dz < f; ++dz) {
      for (int dx = 0; dx < f; ++dx) {
        const Voxel cell = v[VoxelIndex(x + dx, y + dy, z + dz)];
        if (cell.IsDrawn()) return cell;
        sun = std::max(sun, cell.Sun());
        torch = std::max(torch, cell.Torch());
      }
    }
  }
  Voxel air;
  air.light = static_cast<uint8_t>(sun << 4 | torch);
  return air;
}

// The same cells as a neighbour's facing layer: hiding a face only where all of them are
// opaque, so that a face is drawn wherever a finer or coarser neighbour's surface may lie lower
// than the coarse one (no crack opens between levels, or between two blocks of one level).
Voxel CoarseBehind(const Chunk* c, int x, int y, int z, int f) {
  if (c && c->IsUniform()) return c->UniformValue();
  const Voxel top = Coarse(c, x, y, z, f);
  if (!c || !top.Occludes()) return top;
  const Voxel* v = c->Data();
  uint8_t sun = 0, torch = 0;
  bool open = false;
  for (int dy = 0; dy < f; ++dy) {
    for (int dz = 0; dz < f; ++dz) {
      for (int dx = 0; dx < f; ++dx) {
        const Voxel cell = v[VoxelIndex(x + dx, y + dy, z + dz)];
        if (cell.Occludes()) continue;
        open = true;
        sun = std::max(sun, cell.Sun());
        torch = std::max(torch, cell.Torch());
      }
    }
  }
  if (!open) return top;
  Voxel air;
  air.light = static_cast<uint8_t>(sun << 4 | torch);
  return air;
}

}  // namespace

ChunkPos FarBlockOf(ChunkPos chunk, int level) {
  const int f = FarScale(level);
  return {FloorDiv(chunk.x, f), FloorDiv(chunk.y, f), FloorDiv(chunk.z, f)};
}

double FarBlockDistance(ChunkPos from, int level, ChunkPos block) {
  const int f = FarScale(level);
  double d2 = 0;
  for (int a = 0; a < 3; ++a) {
    const int64_t lo = int64_t{Axis(block, a)} * f, hi = lo + f - 1, p = Axis(from, a);
    const int64_t d = p < lo ? lo - p : p > hi ? p - hi : 0;
    d2 += double(d) * double(d);
  }
  return std::sqrt(d2);
}

FarMesher::FarMesher() : centre_({0, 0, 0}), layer_(kChunkArea), layerIndex_(kChunkArea) {
  for (auto& n : neighbours_)
    n = std::make_unique<Chunk>(ChunkPos{0, 0, 0});
}

bool FarMesher::Downsample(const ChunkMap& chunks, int level, ChunkPos block) {
  const int f = FarScale(level), span = kChunkSize / f;  // coarse cells per chunk and axis
  const ChunkPos first{block.x * f, block.y * f, block.z * f};
  // A chunk not there reads as open air, as it shows no mesh of its own either (the rim of
  // the view, or one still to come, which touches the block when it comes).
  const Chunk* parts[4][4][4];
  bool any = false;
  for (int cy = 0; cy < f; ++cy)
    for (int cz = 0; cz < f; ++cz)
      for (int cx = 0; cx < f; ++cx) {
        const Chunk* c = chunks.Find(first + ChunkPos{cx, cy, cz});
        parts[cy][cz][cx] = c && c->populated ? c : nullptr;
        any = any || parts[cy][cz][cx];
      }
  if (!any) return false;
  Voxel* out = centre_.MutableData();
  for (int cy = 0; cy < f; ++cy)
    for (int cz = 0; cz < f; ++cz)
      for (int cx = 0; cx < f; ++cx) {
        const Chunk* c = parts[cy][cz][cx];
        for (int y = 0; y < span; ++y)
          for (int z = 0; z < span; ++z)
            for (int x = 0; x < span; ++x)
              out[VoxelIndex(cx * span + x, cy * span + y, cz * span + z)] =
                  Coarse(c, x * f, y * f, z * f, f);
      }
  centre_.TryCollapse();
  return true;
}

// The neighbour block's coarse layer that touches the block on `face`, as the facing layer of
// a stand-in chunk (its other cells are never read).
void FarMesher::NeighbourLayer(const ChunkMap& chunks, int level, ChunkPos block, int face) {
  const int f = FarScale(level), span = kChunkSize / f;
  const int axis = face / 2;
  const ChunkPos nb = block + kChunkStep[face];
  const int at = (face & 1) == 0 ? 0 : kChunkSize - 1;  // the layer, in the neighbour's cells
  // Layer cell (u, v): u along the first other axis, v along the second.
  const int uAxis = axis == 0 ? 1 : 0, vAxis = axis == 2 ? 1 : 2;
  auto cellAt = [&](int u, int v, int(&out)[3]) {
    out[axis] = at;
    out[uAxis] = u;
    out[vAxis] = v;
  };
  const Chunk* parts[4][4];  // the layer's chunks, by v / span and u / span
  for (int pv = 0; pv < f; ++pv) {
    for (int pu = 0; pu < f; ++pu) {
      int coarse[3];
      cellAt(pu * span, pv * span, coarse);
      const Chunk* c = chunks.Find(
          {nb.x * f + coarse[0] / span, nb.y * f + coarse[1] / span, nb.z * f + coarse[2] / span});
      parts[pv][pu] = c && c->populated ? c : nullptr;
    }
  }
  bool same = true;
  for (int v = 0; v < kChunkSize; ++v) {
    for (int u = 0; u < kChunkSize; ++u) {
      int coarse[3];
      cellAt(u, v, coarse);
      const int k = v * kChunkSize + u;
      layer_[k] = CoarseBehind(parts[v / span][u / span], coarse[0] % span * f,
                               coarse[1] % span * f, coarse[2] % span * f, f);
      layerIndex_[k] = static_cast<uint16_t>(VoxelIndex(coarse[0], coarse[1], coarse[2]));
      same = same && layer_[k] == layer_[0];
    }
  }
  Chunk& n = *neighbours_[face];
  if (same) {
    n.Fill(layer_[0]);
    return;
  }
  // Cell by cell, so the masks follow the few cells written instead of being made again.
  for (int k = 0; k < kChunkArea; ++k)
    n.Set(layerIndex_[k], layer_[k]);
}

bool FarMesher::Build(const ChunkMap& chunks, const MeshPalette& palette, int level, ChunkPos block,
                      ChunkMesh& out) {
  if (!Downsample(chunks, level, block)) return false;
  for (int face = 0; face < kFaceCount; ++face)
    NeighbourLayer(chunks, level, block, face);
  MeshInput in;
  in.chunk = &centre_;
  in.palette = &palette;
  for (int face = 0; face < kFaceCount; ++face)
    in.neighbours[face] = neighbours_[face].get();
  mesher_.Build(in, out);
  return true;
}

void FarMeshes::Touch(ChunkPos chunk) {
  for (int level = 1; level <= kFarLevels; ++level) {
    const int f = FarScale(level);
    const ChunkPos b = FarBlockOf(chunk, level);
    Level& l = levels_[level];
    l.stale.insert(b);
    // The neighbour blocks whose facing layer this chunk holds.
    for (int face = 0; face < kFaceCount; ++face) {
      const int axis = face / 2;
      const int local = Axis(chunk, axis) - Axis(b, axis) * f;
      if ((face & 1) == 0 ? local == f - 1 : local == 0) l.stale.insert(b + kChunkStep[face]);
    }
  }
}

void FarMeshes::Clear() {
  for (Level& l : levels_) {
    l.meshes.clear();
    l.shown.clear();
    l.stale.clear();
  }
}

void FarMeshes::Drop(Level& level, ChunkPos block) {
  level.meshes.erase(block);
  level.shown.erase(block);
}

size_t FarMeshes::Update(const ChunkMap& chunks, const MeshPalette& palette, ChunkPos centre,
                         int viewRadius, const std::function<bool()>& timeLeft) {
  candidates_.clear();
  if (!timeLeft()) return 0;
  for (int level = 1; level <= kFarLevels; ++level) {
    Level& l = levels_[level];
    for (auto it = l.stale.begin(); it != l.stale.end();) {
      const double d = FarBlockDistance(centre, level, *it);
      // Built a chunk before it is drawn, so that one is ready when the player steps back.
      if (d < kFarRing[level] - 1 || d > viewRadius + 1) {
        Drop(l, *it);
        it = d > viewRadius + 1 ? l.stale.erase(it) : std::next(it);
        continue;
      }
      candidates_.push_back({d, level, *it});
      ++it;
    }
  }
  std::sort(candidates_.begin(), candidates_.end(),
            [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
  size_t built = 0;
  for (const Candidate& c : candidates_) {
    if (!timeLeft()) break;
    Level& l = levels_[c.level];
    l.stale.erase(c.block);
    if (!mesher_.Build(chunks, palette, c.level, c.block, scratch_)) {
      Drop(l, c.block);  // none of its chunks is there: touched again when one comes
      continue;
    }
    scratch_.version = ++version_;
    ChunkMesh& kept = l.meshes[c.block];
    std::swap(kept, scratch_);
    if (kept.QuadCount() > 0) {
      l.shown[c.block] = &kept;
    } else {
      l.shown.erase(c.block);
    }
    ++built;
  }
  return built;
}

size_t FarMeshes::StaleCount() const {
  size_t n = 0;
  for (const Level& l : levels_)
    n += l.stale.size();
  return n;
}

const ChunkMesh* FarMeshes::Find(int level, ChunkPos block) const {
  if (level < 1 || level > kFarLevels) return nullptr;
  auto it = levels_[level].meshes.find(block);
  return it == levels_[level].meshes.end() ? nullptr : &it->second;
}

}  // namespace voxel
