/*
 * Checks that terrain generation is repeatable and well formed, and that chunk streaming works
 * nearest first within a budget. The terrain tests share a fixture holding the shipped catalogue,
 * the terrain types resolved from it and a block of chunks to generate. They drive a generator
 * directly and catch its cells, or go through a World, whose chunks must be generated before cells
 * are compared with surface heights. The streamer tests use the flat test world and call Update
 * frame by frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/voxel/chunk_streamer.h"
#include "platform/voxel/perlin_terrain.h"
#include "voxel_fixture.h"

namespace voxel {
namespace {

// Catches what a generator writes, cell by cell.
struct Capture : VoxelWriter {
  std::array<VoxelTypeId, kChunkVolume> cells{};
  void Fill(VoxelTypeId t) override { cells.fill(t); }
  void Set(int x, int y, int z, VoxelTypeId t) override { cells[VoxelIndex(x, y, z)] = t; }
};

struct TerrainFixture : ::testing::Test {
  const VoxelCatalogue& cat = Shipped();
  // Must stay declared after cat, which it is built from: members are initialised in declaration
  // order.
  TerrainTypes types = *TerrainTypes::From(cat, nullptr);

  static const VoxelCatalogue& Shipped() {
    static const VoxelCatalogue c =
        *VoxelCatalogue::LoadFolder(std::string(QUARRIMO_CONTENT_DIR) + "/voxels", nullptr);
    return c;
  }
  // Gives 4 x 8 x 8 = 256 chunks; at 16 cells a side they span y 0 to 63 and x and z -64 to 63.
  std::vector<ChunkPos> Region() const {
    std::vector<ChunkPos> r;
    for (int y = 0; y < 4; ++y)
      for (int z = -4; z < 4; ++z)
        for (int x = -4; x < 4; ++x)
          r.push_back({x, y, z});
    return r;
  }
};

TEST_F(TerrainFixture, SameSeedGivesTheSameCellsInAnyOrder) {
  // Two instances visit the region in opposite orders, so state carried over from chunk to chunk
  // would show as a difference.
  PerlinTerrain a(types), b(types);
  std::vector<ChunkPos> region = Region();
  std::map<std::tuple<int, int, int>, std::array<VoxelTypeId, kChunkVolume>> first;
  for (const ChunkPos& p : region) {
    Capture c;
    a.Generate(2, p, c);
    first[{p.x, p.y, p.z}] = c.cells;
  }
  std::reverse(region.begin(), region.end());
  b.Generate(99, {0, 0, 0}, *std::make_unique<Capture>());  // another seed in between
  for (const ChunkPos& p : region) {
    Capture c;
    b.Generate(2, p, c);
    ASSERT_EQ(c.cells, (first[{p.x, p.y, p.z}])) << p.x << "," << p.y << "," << p.z;
  }
  Capture other;
  a.Generate(3, {0, 1, 0}, other);
  Capture same;
  a.Generate(2, {0, 1, 0}, same);
  EXPECT_NE(other.cells, same.cells);
}

TEST_F(TerrainFixture, HillsSandWaterAndTreesStandWhereTheyBelong) {
  PerlinTerrain gen(types);
  std::map<VoxelTypeId, int> count;
  World w(cat, std::make_unique<PerlinTerrain>(types), 2);
  // Generate the whole region first: the cell below a trunk can lie in the chunk underneath, and
  // FindChunk's result is used unchecked.
  for (const ChunkPos& p : Region())
    w.GetChunk(p);
  for (const ChunkPos& p : Region()) {
    const Chunk& c = *w.FindChunk(p);
    for (int i = 0; i < kChunkVolume; ++i) {
      const VoxelPos at = VoxelOfChunk(p, i);
      const VoxelTypeId t = c.Get(i).type;
      ++count[t];
      if (t == types.water) {
        EXPECT_LE(at.y, PerlinTerrain::kSeaLevel);
      }
      if (t == types.trunk) {
        const VoxelTypeId below = w.VoxelAt({at.x, at.y - 1, at.z}).type;
        EXPECT_TRUE(below == types.trunk || below == types.grass) << "floating trunk";
      }
      if (t == types.grass) {
        EXPECT_EQ(at.y, gen.SurfaceHeight(2, at.x, at.z));
      }
    }
  }
  // The checks above pass trivially for a type that does not occur, so each of these must turn up.
  for (VoxelTypeId t :
       {types.grass, types.dirt, types.stone, types.sand, types.water, types.trunk, types.leaves}) {
    EXPECT_GT(count[t], 0) << w.catalogue().Get(t).name;
  }
}

TEST_F(TerrainFixture, DeepAndHighChunksStayUniform) {
  World w(cat, std::make_unique<PerlinTerrain>(types), 2);
  const Chunk& deep = w.GetChunk({0, -4, 0});
  EXPECT_TRUE(deep.IsUniform());
  EXPECT_EQ(deep.UniformValue().type, types.stone);
  const Chunk& sky = w.GetChunk({0, 8, 0});
  EXPECT_TRUE(sky.IsUniform());
  EXPECT_TRUE(sky.aboveSurface);
  EXPECT_EQ(sky.UniformValue().Sun(), kMaxLight);
}

TEST_F(TerrainFixture, FarColumnsKeepTheirDetail) {
  PerlinTerrain gen(types);
  std::map<int, int> heights;
  // A float near 4e9 moves in steps of 256, so in single precision these 64 neighbouring columns
  // would merge into at most two positions and two heights.
  for (int x = 0; x < 64; ++x)
    ++heights[gen.SurfaceHeight(5, 4'000'000'000LL + x, -3'000'000'000LL)];
  EXPECT_GT(heights.size(), 2u);  // not flattened by lost precision
}

TEST_F(TerrainFixture, ALevelAreaIsFlatTreelessGroundThatEasesIntoTheHills) {
  LevelArea level;
  level.top = 40;
  level.minX = -20, level.minZ = -12, level.maxX = 10, level.maxZ = 24;
  level.blend = 16;
  PerlinTerrain hills(types), gen(types, level);
  World w(cat, std::make_unique<PerlinTerrain>(types, level), 2);
  for (const ChunkPos& p : Region())
    w.GetChunk(p);
  // Distance from a column to the level rectangle, 0 inside it and on its bounds. For x = 13, z =
  // 28 the column is 3 past maxX and 4 past maxZ, which gives 5.
  auto outside = [&](int64_t x, int64_t z) {
    const int64_t dx = std::max<int64_t>({level.minX - x, 0, x - level.maxX});
    const int64_t dz = std::max<int64_t>({level.minZ - z, 0, z - level.maxZ});
    return std::hypot(double(dx), double(dz));
  };
  int steepest = 0, steepestHills = 0, cliff = 0;
  for (int64_t z = -60; z < 60; ++z) {
    for (int64_t x = -60; x < 60; ++x) {
      const int h = gen.SurfaceHeight(2, x, z), plain = hills.SurfaceHeight(2, x, z);
      const double d = outside(x, z);
      if (d == 0) {
        ASSERT_EQ(h, level.top) << x << "," << z;
        EXPECT_EQ(w.VoxelAt({x, h, z}).type, types.grass);
        for (int64_t y = h + 1; y < 64; ++y)
          ASSERT_EQ(w.VoxelAt({x, y, z}).type, kAir) << "open sky at " << x << "," << y << "," << z;
      } else if (d >= level.blend) {
        ASSERT_EQ(h, plain) << x << "," << z;
      } else {
        EXPECT_GE(h, std::min(level.top, plain));
        EXPECT_LE(h, std::max(level.top, plain));
      }
      // Slopes are gathered up to 2 cells past the blend, so the joins at both of its edges are
      // covered. The hills' own steepest step over the same columns serves as the yardstick.
      if (d < level.blend + 2) {
        steepest = std::max({steepest, std::abs(h - gen.SurfaceHeight(2, x + 1, z)),
                             std::abs(h - gen.SurfaceHeight(2, x, z + 1))});
        steepestHills = std::max({steepestHills, std::abs(plain - hills.SurfaceHeight(2, x + 1, z)),
                                  std::abs(plain - hills.SurfaceHeight(2, x, z + 1))});
        // The greatest gap the blend has to bridge; if it were small, the slope limit would prove
        // little.
        cliff = std::max(cliff, std::abs(level.top - plain));
      }
    }
  }
  // No ledge at the edge: the ground climbs or falls to the hills a little at a time.
  EXPECT_GT(cliff, 6) << "the hills here differ from the level ground";
  EXPECT_LE(steepest, steepestHills + 2);
}

TEST(ChunkStreamerTest, MeshesNearestFirstWithinTheBudgetUntilComplete) {
  auto w = test::FlatWorld();
  std::vector<ChunkPos> meshedOrder;
  // A chunk can be meshed more than once, so just its first mesh goes into the order.
  w->events.chunkMeshed = [&](Chunk& c) {
    if (std::find(meshedOrder.begin(), meshedOrder.end(), c.position()) == meshedOrder.end())
      meshedOrder.push_back(c.position());
  };
  ChunkStreamer streamer(*w, 2);
  const engine::Vec3d player{40.0, 3.0, -8.0};  // chunk (2, 0, -1)
  StreamBudget budget;
  budget.maxChunks = 8;
  int frames = 0;
  // The cap on frames turns a streamer that does not complete into a failure instead of a hang.
  for (StreamStats s; !s.complete && frames < 1000; ++frames) {
    s = streamer.Update(player, budget);
    EXPECT_LE(s.generated + s.meshed + s.remeshed, 8u);
  }
  ASSERT_LT(frames, 1000);
  ASSERT_EQ(meshedOrder.size(), streamer.ChunksInView());
  const ChunkPos centre{2, 0, -1};
  auto d2 = [&](ChunkPos p) {
    return (p.x - centre.x) * (p.x - centre.x) + (p.y - centre.y) * (p.y - centre.y) +
           (p.z - centre.z) * (p.z - centre.z);
  };
  EXPECT_EQ(meshedOrder.front(), centre);
  for (size_t i = 1; i < meshedOrder.size(); ++i) {
    EXPECT_LE(d2(meshedOrder[i - 1]), d2(meshedOrder[i]));
  }
  EXPECT_LE(d2(meshedOrder.back()), 4);
}

TEST(ChunkStreamerTest, ZeroTimeBudgetStillMakesProgress) {
  auto w = test::FlatWorld();
  ChunkStreamer streamer(*w, 1);
  StreamBudget budget;
  budget.milliseconds = 0;
  const StreamStats s = streamer.Update({0, 0, 0}, budget);
  // One unit of work per update is the minimum; with less, a budget of 0 ms would leave the world
  // unfinished for good.
  EXPECT_EQ(s.generated + s.meshed, 1u);
}

}  // namespace
}  // namespace voxel
