/*
 * Generates chunks of hills, sea and trees from a seed, with an optional level area blended in.
 * Generate takes the column heights from HeightsOf, gathers the trees of the surrounding tree
 * cells, then writes ground and water first and trees over them. Heights and trees are computed
 * from the seed, world coordinates and level_, so neighbouring chunks agree on a shared tree
 * without reading each other. HeightsOf caches its results in the object, which makes Generate
 * change state.
 */
#include "platform/voxel/perlin_terrain.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#define STB_PERLIN_IMPLEMENTATION
#include <stb/stb_perlin.h>

namespace voxel {

namespace {

constexpr int kTreeCell = 7;  // at most one tree per 7x7 columns
constexpr int kCanopyRadius = 2;
constexpr size_t kHeightCacheLimit = 8192;

uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

uint64_t Hash(uint64_t seed, int64_t a, int64_t b, uint64_t salt) {
  return Mix(seed ^ Mix(static_cast<uint64_t>(a) * 0x9E3779B97F4A7C15ull ^
                        Mix(static_cast<uint64_t>(b) + salt * 0xD6E8FEB86659FD93ull)));
}

// Noise repeats every 256 units; reducing the coordinates in double precision first keeps
// the float arguments small, so far-out columns get the same detail as those near the origin.
float Octave(uint64_t seed, int octave, double x, double z) {
  const uint64_t h = Mix(seed + 0x1234567ull * (octave + 1));
  const double ox = double(h & 0xFFFF) / 256.0, oz = double((h >> 16) & 0xFFFF) / 256.0;
  double fx = std::fmod(x + ox, 256.0), fz = std::fmod(z + oz, 256.0);
  // fmod keeps the sign of its input: -3 stays -3 and becomes 253 here.
  if (fx < 0) fx += 256.0;
  if (fz < 0) fz += 256.0;
  return stb_perlin_noise3_seed(static_cast<float>(fx), 0.5f + 0.31f * octave,
                                static_cast<float>(fz), 256, 256, 256,
                                static_cast<int>((h >> 40) & 0xFF));
}

// Dividing by the summed amplitudes (1.75 for three octaves) keeps the result in one octave's
// range. Callers take separate octave numbers (0-2, 3-5, 6-7), so their noises have different
// offsets.
double Fbm(uint64_t seed, int firstOctave, int octaves, double x, double z) {
  double sum = 0, amp = 1, freq = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * Octave(seed, firstOctave + i, x * freq, z * freq);
    norm += amp;
    amp *= 0.5;
    freq *= 2.0;
  }
  return sum / norm;
}

}  // namespace

std::optional<TerrainTypes> TerrainTypes::From(const VoxelCatalogue& catalogue,
                                               std::string* error) {
  TerrainTypes t{};
  struct Want {
    const char* name;
    VoxelTypeId* id;
  } wants[] = {{"grass", &t.grass}, {"dirt", &t.dirt},   {"stone", &t.stone},  {"sand", &t.sand},
               {"water", &t.water}, {"trunk", &t.trunk}, {"leaves", &t.leaves}};
  for (const Want& w : wants) {
    const std::optional<VoxelTypeId> id = catalogue.IdOf(w.name);
    if (!id) {
      if (error) *error = std::string("terrain needs the voxel type \"") + w.name + "\"";
      return std::nullopt;
    }
    *w.id = *id;
  }
  return t;
}

int PerlinTerrain::HillHeight(uint64_t seed, int64_t x, int64_t z) const {
  const double continent = Fbm(seed, 0, 3, double(x) / 256.0, double(z) / 256.0);
  const double hills = Fbm(seed, 3, 3, double(x) / 48.0, double(z) / 48.0);
  // Hills grow with the continent value: continent 0.4 and hills 0.5 give 28 + 12 + 3.5, so height
  // 43.
  const double h = 28.0 + continent * 30.0 + hills * 7.0 * (0.6 + continent);
  return static_cast<int>(std::floor(h));
}

double PerlinTerrain::OutsideLevel(int64_t x, int64_t z) const {
  if (level_.Empty()) return std::numeric_limits<double>::infinity();
  // Zero inside the range: for 10 to 20, x = 7 gives 3, 15 gives 0 and 24 gives 4.
  const int64_t dx = std::max<int64_t>({level_.minX - x, 0, x - level_.maxX});
  const int64_t dz = std::max<int64_t>({level_.minZ - z, 0, z - level_.maxZ});
  return std::hypot(double(dx), double(dz));
}

int PerlinTerrain::SurfaceHeight(uint64_t seed, int64_t x, int64_t z) const {
  const double outside = OutsideLevel(x, z);
  if (outside == 0) return level_.top;
  // Beyond the area the distance is at least 1, so a blend of 0 returns here, before the division
  // by it.
  if (outside >= level_.blend) return HillHeight(seed, x, z);
  // Smoothstep from the level ground to the hills, so the edge has no cliff or ledge.
  const double t = outside / level_.blend, ease = t * t * (3 - 2 * t);
  // With top 30, hill 46, blend 16 and distance 4, ease is 0.15625 and 32.5 rounds to 33.
  const double h = level_.top + (HillHeight(seed, x, z) - level_.top) * ease;
  return static_cast<int>(std::lround(h));
}

const PerlinTerrain::Columns& PerlinTerrain::HeightsOf(uint64_t seed, int32_t cx, int32_t cz) {
  // The cache is emptied whole, before the lookup, so the entry returned below survives this call.
  // A later call may clear it, so callers must not keep the reference. The key's y is 0 because
  // all chunks of a vertical stack share their heights.
  if (seed != cachedSeed_ || heights_.size() > kHeightCacheLimit) {
    heights_.clear();
    cachedSeed_ = seed;
  }
  auto [it, inserted] = heights_.try_emplace(ChunkPos{cx, 0, cz});
  if (inserted) {
    for (int z = 0; z < kChunkSize; ++z) {
      for (int x = 0; x < kChunkSize; ++x) {
        it->second[z * kChunkSize + x] = static_cast<int16_t>(
            SurfaceHeight(seed, int64_t{cx} * kChunkSize + x, int64_t{cz} * kChunkSize + z));
      }
    }
  }
  return it->second;
}

std::optional<PerlinTerrain::Tree> PerlinTerrain::TreeInCell(uint64_t seed, int64_t cellX,
                                                             int64_t cellZ) const {
  const uint64_t h = Hash(seed, cellX, cellZ, 7);
  // Forests come and go with a slow noise; trees keep a column of space to their cell's edge.
  const double forest = Fbm(seed, 6, 2, double(cellX) / 12.0, double(cellZ) / 12.0);
  // Neutral noise gives 0.35; the clamp leaves a few trees in clearings and some gaps in dense
  // forest.
  const double chance = std::clamp(0.35 + forest * 0.9, 0.05, 0.85);
  if (double(h & 0xFFFF) / 65536.0 >= chance) return std::nullopt;
  Tree t;
  // The offset is 1 to 5 of 0 to 6, so trunks of different cells are at least 3 columns apart in x
  // or z, and a canopy of radius 2 cannot overwrite another tree's trunk.
  t.x = cellX * kTreeCell + 1 + static_cast<int64_t>((h >> 16) % (kTreeCell - 2));
  t.z = cellZ * kTreeCell + 1 + static_cast<int64_t>((h >> 24) % (kTreeCell - 2));
  // The level area stays clear, canopies included.
  if (OutsideLevel(t.x, t.z) <= kCanopyRadius + 1) return std::nullopt;
  t.ground = SurfaceHeight(seed, t.x, t.z);
  if (t.ground <= kSeaLevel + 1) return std::nullopt;  // no trees on beaches or under water
  t.height = 4 + static_cast<int>((h >> 32) % 3);
  return t;
}

GeneratedTraits PerlinTerrain::Generate(uint64_t seed, ChunkPos pos, VoxelWriter& out) {
  const Columns& heights = HeightsOf(seed, pos.x, pos.z);
  const int64_t y0 = int64_t{pos.y} * kChunkSize, y1 = y0 + kChunkSize - 1;
  const int64_t x0 = int64_t{pos.x} * kChunkSize, z0 = int64_t{pos.z} * kChunkSize;
  const auto [lo, hi] = std::minmax_element(heights.begin(), heights.end());

  // Trees whose trunk or canopy can reach into this chunk, from the cells around it.
  std::vector<Tree> trees;
  int64_t top = std::max<int64_t>(*hi, kSeaLevel);
  // Plain division rounds towards zero and would put column -1 in cell 0; this gives -1.
  auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  for (int64_t cz = floorDiv(z0 - kCanopyRadius, kTreeCell);
       cz <= floorDiv(z0 + 15 + kCanopyRadius, kTreeCell); ++cz) {
    for (int64_t cx = floorDiv(x0 - kCanopyRadius, kTreeCell);
         cx <= floorDiv(x0 + 15 + kCanopyRadius, kTreeCell); ++cx) {
      if (std::optional<Tree> tree = TreeInCell(seed, cx, cz)) {
        // The extra 1 is the leaf layer above the crown; without it a chunk holding just that
        // layer would be taken for air.
        top = std::max<int64_t>(top, tree->ground + tree->height + 1);
        trees.push_back(*tree);
      }
    }
  }

  GeneratedTraits traits;
  if (y0 > top) {
    traits.aboveSurface = true;
    return traits;  // all air
  }
  // Every column is stone up to h - 4, and tree cells lie above their column's ground, so nothing
  // else can occur here.
  if (y1 < *lo - 4) {
    out.Fill(types_.stone);
    return traits;
  }
  for (int z = 0; z < kChunkSize; ++z) {
    for (int x = 0; x < kChunkSize; ++x) {
      const int h = heights[z * kChunkSize + x];
      const bool beach = h <= kSeaLevel + 1;
      for (int y = 0; y < kChunkSize; ++y) {
        const int64_t wy = y0 + y;
        VoxelTypeId t = kAir;
        // Away from beaches, h = 40 gives stone up to 36, dirt from 37 to 39 and grass at 40.
        if (wy <= h - 4) {
          t = types_.stone;
        } else if (wy < h) {
          t = beach ? types_.sand : types_.dirt;
        } else if (wy == h) {
          t = beach ? types_.sand : types_.grass;
        } else if (wy <= kSeaLevel) {
          t = types_.water;
        }
        if (t != kAir) out.Set(x, y, z, t);
      }
    }
  }

  for (const Tree& tree : trees) {
    const int64_t crown = tree.ground + tree.height;
    auto put = [&](int64_t wx, int64_t wy, int64_t wz, VoxelTypeId t) {
      // Each chunk a tree touches builds the whole tree and keeps its own part.
      if (wx < x0 || wx > x0 + 15 || wy < y0 || wy > y1 || wz < z0 || wz > z0 + 15) return;
      const int lx = static_cast<int>(wx - x0), lz = static_cast<int>(wz - z0);
      // Leaves only fill open air: a hillside or the sea keeps its cells.
      if (t == types_.leaves && (wy <= heights[lz * kChunkSize + lx] || wy <= kSeaLevel)) return;
      out.Set(lx, static_cast<int>(wy - y0), lz, t);
    };
    // Leaves first, so the trunk runs through them.
    for (int64_t dy = -2; dy <= 1; ++dy) {
      // For ground 40 and height 5 the crown is 45: wide layers at 43 and 44, narrow ones at 45
      // and 46, trunk from 41 to 44.
      const int radius = dy <= -1 ? 2 : 1;
      for (int64_t dz = -radius; dz <= radius; ++dz) {
        for (int64_t dx = -radius; dx <= radius; ++dx) {
          const bool corner = std::abs(dx) == radius && std::abs(dz) == radius;
          // Narrow layers lose all corners and become a plus. Wide ones lose corners by a hash of
          // world coordinates, so the shape matches across chunk borders.
          if (corner && (radius == 1 || (Hash(seed, tree.x + dx, tree.z + dz, crown + dy) & 1)))
            continue;
          put(tree.x + dx, crown + dy, tree.z + dz, types_.leaves);
        }
      }
    }
    for (int64_t y = tree.ground + 1; y < crown; ++y)
      put(tree.x, y, tree.z, types_.trunk);
  }
  return traits;
}

}  // namespace voxel
