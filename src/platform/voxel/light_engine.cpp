#include "platform/voxel/light_engine.h"

#include <algorithm>

namespace voxel {

LightEngine::LightEngine(ChunkMap& chunks, const VoxelCatalogue& catalogue) : chunks_(chunks) {
  for (const VoxelType& t : catalogue.Types())
    emission_[t.id] = t.lightEmission;
}

Chunk* LightEngine::Lookup(ChunkPos c) {
  // Floods walk neighbouring cells, so most lookups hit the chunk of the previous one.
  if (cached_ && cachedPos_ == c) return cached_;
  cached_ = chunks_.Find(c);
  cachedPos_ = c;
  return cached_;
}

bool LightEngine::Read(VoxelPos p, Voxel& out) {
  Chunk* c = Lookup(ChunkOf(p));
  if (!c) return false;
  out = c->Get(LocalIndexOf(p));
  return true;
}

void LightEngine::Write(VoxelPos p, Voxel v, RemeshSet& dirty) {
  Chunk* c = Lookup(ChunkOf(p));
  c->Set(LocalIndexOf(p), v);
  dirty.AddCell(p);
}

uint8_t LightEngine::SunEnteringFromAbove(VoxelPos p) {
  Voxel above;
  return Read({p.x, p.y + 1, p.z}, above) ? above.Sun() : kMaxLight;
}

void LightEngine::UpdateSunColumn(VoxelPos top, uint8_t incoming, RemeshSet& dirty) {
  // Each cell passes on exactly its own sun level, so the walk stops at the first cell that
  // keeps its level: everything below it is unchanged too.
  for (VoxelPos q = top;; --q.y) {
    Voxel v;
    if (!Read(q, v)) return;
    const uint8_t sun = SunThrough(incoming, v);
    if (sun == v.Sun()) return;
    v.SetSun(sun);
    Write(q, v, dirty);
    incoming = sun;
  }
}

void LightEngine::OnVoxelChanged(VoxelPos p, Voxel before, RemeshSet& dirty) {
  cached_ = nullptr;
  UpdateSunColumn(p, SunEnteringFromAbove(p), dirty);

  Voxel now;
  if (!Read(p, now)) return;
  removeQueue_.clear();
  addQueue_.clear();
  if (before.Torch() > 0) {
    now.SetTorch(0);
    Write(p, now, dirty);
    removeQueue_.push_back({p, before.Torch()});
    RemoveTorch(dirty);
  }
  if (const uint8_t e = emission_[now.type]; e > 0) {
    Read(p, now);
    now.SetTorch(e);
    Write(p, now, dirty);
    addQueue_.push_back(p);
  }
  if (now.Opacity() < kOpaque) {
    for (const VoxelPos& step : kFaceStep) {
      Voxel n;
      if (Read(p + step, n) && n.Torch() > 1) addQueue_.push_back(p + step);
    }
  }
  SpreadTorch(dirty);
}

void LightEngine::RemoveTorch(RemeshSet& dirty) {
  // Cells darker than the light that left were lit by it: clear them and go on. Cells as
  // bright or brighter have their own source and will spread back into the gap.
  for (size_t head = 0; head < removeQueue_.size(); ++head) {
    const Node node = removeQueue_[head];
    for (const VoxelPos& step : kFaceStep) {
      const VoxelPos n = node.pos + step;
      Voxel v;
      if (!Read(n, v) || v.Torch() == 0) continue;
      if (v.Torch() < node.level) {
        const uint8_t level = v.Torch();
        const uint8_t own = emission_[v.type];
        v.SetTorch(own);
        Write(n, v, dirty);
        removeQueue_.push_back({n, level});
        if (own > 0) addQueue_.push_back(n);
      } else {
        addQueue_.push_back(n);
      }
    }
  }
  removeQueue_.clear();
}

void LightEngine::SpreadTorch(RemeshSet& dirty) {
  for (size_t head = 0; head < addQueue_.size(); ++head) {
    const VoxelPos q = addQueue_[head];
    Voxel src;
    if (!Read(q, src) || src.Torch() <= 1) continue;
    for (const VoxelPos& step : kFaceStep) {
      const VoxelPos n = q + step;
      Voxel v;
      if (!Read(n, v) || v.Opacity() >= kOpaque) continue;
      const int cost = std::max<int>(1, v.Opacity());
      const int level = src.Torch() - cost;
      if (level > v.Torch()) {
        v.SetTorch(static_cast<uint8_t>(level));
        Write(n, v, dirty);
        addQueue_.push_back(n);
      }
    }
  }
  addQueue_.clear();
}

void LightEngine::SunForChunk(Chunk& chunk, RemeshSet& dirty) {
  const ChunkPos cp = chunk.position();
  const Chunk* above = chunks_.Find({cp.x, cp.y + 1, cp.z});
  uint8_t incoming[kChunkArea];
  bool same = true;
  for (int i = 0; i < kChunkArea; ++i) {
    incoming[i] = above ? above->Get(i).Sun() : kMaxLight;  // index i is (x, 0, z) above
    same = same && incoming[i] == incoming[0];
  }
  const Voxel u = chunk.UniformValue();
  if (chunk.IsUniform() && same && (u.Opacity() == 0 || u.Opacity() >= kOpaque)) {
    // Clear or opaque uniform chunks stay uniform: every cell gets the same sun.
    Voxel lit = u;
    lit.SetSun(u.Opacity() == 0 ? incoming[0] : 0);
    if (!(lit == u)) chunk.Fill(lit);
  } else {
    for (int col = 0; col < kChunkArea; ++col) {
      uint8_t level = incoming[col];
      for (int y = kChunkSize - 1; y >= 0; --y) {
        const int i = y * kChunkArea + col;
        Voxel v = chunk.Get(i);
        level = SunThrough(level, v);
        if (v.Sun() != level) {
          v.SetSun(level);
          chunk.Set(i, v);
        }
      }
    }
  }
  // The chunk below was lit as if under open sky, or under what used to be here.
  if (chunks_.Find({cp.x, cp.y - 1, cp.z})) {
    const int64_t by = int64_t{cp.y} * kChunkSize - 1;
    for (int col = 0; col < kChunkArea; ++col) {
      const int64_t x = int64_t{cp.x} * kChunkSize + col % kChunkSize;
      const int64_t z = int64_t{cp.z} * kChunkSize + col / kChunkSize;
      UpdateSunColumn({x, by, z}, chunk.Get(col).Sun(), dirty);
    }
  }
}

void LightEngine::SeedBordersAndEmitters(Chunk& chunk, RemeshSet& dirty) {
  const ChunkPos cp = chunk.position();
  for (int i = 0; i < kChunkVolume; ++i) {
    Voxel v = chunk.Get(i);
    const uint8_t e = emission_[v.type];
    if (e == 0) {
      if (chunk.IsUniform()) break;  // a uniform chunk without light emission has none
      continue;
    }
    if (v.Torch() < e) {
      v.SetTorch(e);
      chunk.Set(i, v);
    }
    addQueue_.push_back(VoxelOfChunk(cp, i));
  }
  // Light of the neighbours' border cells flows in.
  for (int f = 0; f < kFaceCount; ++f) {
    const Chunk* n = chunks_.Find(cp + kChunkStep[f]);
    if (!n) continue;
    for (int a = 0; a < kChunkSize; ++a) {
      for (int b = 0; b < kChunkSize; ++b) {
        int x = a, y = b, z = b;
        switch (f) {
          case kPosX:
            x = 0, y = a, z = b;
            break;
          case kNegX:
            x = 15, y = a, z = b;
            break;
          case kPosY:
            x = a, y = 0, z = b;
            break;
          case kNegY:
            x = a, y = 15, z = b;
            break;
          case kPosZ:
            x = a, y = b, z = 0;
            break;
          default:
            x = a, y = b, z = 15;
            break;
        }
        if (n->Get(x, y, z).Torch() > 1) {
          addQueue_.push_back(VoxelOfChunk(n->position(), VoxelIndex(x, y, z)));
        }
      }
    }
  }
  SpreadTorch(dirty);
}

void LightEngine::LightNewChunk(Chunk& chunk, RemeshSet& dirty) {
  cached_ = nullptr;
  addQueue_.clear();
  SunForChunk(chunk, dirty);
  SeedBordersAndEmitters(chunk, dirty);
  // Its neighbours' border faces now look into this chunk.
  dirty.Add(chunk.position());
  for (const ChunkPos& step : kChunkStep)
    dirty.Add(chunk.position() + step);
}

void LightEngine::RelightChunk(Chunk& chunk, RemeshSet& dirty) {
  cached_ = nullptr;
  removeQueue_.clear();
  addQueue_.clear();
  SunForChunk(chunk, dirty);
  if (!chunk.IsUniform() || chunk.UniformValue().Torch() > 0) {
    for (int i = 0; i < kChunkVolume; ++i) {
      Voxel v = chunk.Get(i);
      if (v.Torch() == 0) continue;
      removeQueue_.push_back({VoxelOfChunk(chunk.position(), i), v.Torch()});
      v.SetTorch(0);
      chunk.Set(i, v);
    }
    RemoveTorch(dirty);
  }
  SeedBordersAndEmitters(chunk, dirty);
  dirty.Add(chunk.position());
}

}  // namespace voxel
