/*
 * Pins down how a chunk lays out and stores its voxels and how a map of chunks answers lookups.
 * World cells are split into a chunk position and a local index, which then addresses the chunk's
 * storage. A chunk starts as one uniform value, expands into an array when a cell differs or is
 * tinted, and returns to one value through TryCollapse. The bit masks exist while it is expanded
 * and must match the voxels after any write tried here.
 */
#include <gtest/gtest.h>

#include "platform/voxel/chunk.h"
#include "platform/voxel/chunk_map.h"

namespace voxel {
namespace {

// The index is x + 16 * z + 256 * y, so (3, 2, 1) gives 3 + 16 + 512 = 531. Neighbours in x are
// adjacent in memory.
TEST(ChunkLayout, IndexIsYThenZThenX) {
  struct Case {
    int x, y, z, index;
  } cases[] = {{0, 0, 0, 0},   {1, 0, 0, 1},   {0, 0, 1, 16},
               {0, 1, 0, 256}, {3, 2, 1, 531}, {15, 15, 15, 4095}};
  for (const Case& c : cases) {
    EXPECT_EQ(VoxelIndex(c.x, c.y, c.z), c.index);
    EXPECT_EQ(IndexX(c.index), c.x);
    EXPECT_EQ(IndexY(c.index), c.y);
    EXPECT_EQ(IndexZ(c.index), c.z);
  }
}

// Division has to round down, not towards zero: z = -17 lies in chunk -2 at local 15, since -2 *
// 16 + 15 = -17. Rounding towards zero would put cells -15 to 15 all in chunk 0.
TEST(ChunkLayout, NegativeWorldCellsFloorIntoTheirChunk) {
  struct Case {
    VoxelPos p;
    ChunkPos chunk;
    int index;
  } cases[] = {{{-1, 0, 0}, {-1, 0, 0}, 15},
               {{-16, -1, -17}, {-1, -1, -2}, VoxelIndex(0, 15, 15)},
               {{16, 17, 33}, {1, 1, 2}, VoxelIndex(0, 1, 1)}};
  for (const Case& c : cases) {
    EXPECT_EQ(ChunkOf(c.p), c.chunk);
    EXPECT_EQ(LocalIndexOf(c.p), c.index);
    EXPECT_EQ(VoxelOfChunk(c.chunk, c.index), c.p);
  }
  EXPECT_EQ(VoxelAtWorld({-0.5, 2.999, -16.0}), (VoxelPos{-1, 2, -16}));
  // Converting NaN or a value out of range to an integer is undefined in C++, so such positions
  // yield an empty result instead of a cell.
  EXPECT_FALSE(VoxelAtWorld({std::nan(""), 0, 0}));
  EXPECT_FALSE(VoxelAtWorld({1e300, 0, 0}));
}

TEST(ChunkStorage, VoxelFieldsPackIntoFourBytes) {
  // All fields are set before any is read back, so a setter that spilled into a neighbouring field
  // would show up.
  Voxel v;
  v.type = 7;
  v.SetSun(15);
  v.SetTorch(9);
  v.SetWaterLevel(12);
  v.SetOpacity(3);
  v.SetContent(VoxelContent::Liquid);
  EXPECT_EQ(sizeof(Voxel), 4u);
  EXPECT_EQ(v.Sun(), 15);
  EXPECT_EQ(v.Torch(), 9);
  EXPECT_EQ(v.WaterLevel(), 12);
  EXPECT_EQ(v.Opacity(), 3);
  EXPECT_TRUE(v.IsLiquid());
  EXPECT_FALSE(v.Occludes());
}

TEST(ChunkStorage, UniformChunkExpandsOnFirstDifferingWriteAndCollapsesBack) {
  Voxel stone;
  stone.type = 1;
  Chunk c({0, 0, 0}, stone);
  EXPECT_TRUE(c.IsUniform());
  c.Set(10, stone);  // same value: no array needed
  EXPECT_TRUE(c.IsUniform());
  const size_t uniformBytes = c.MemoryBytes();

  c.Set(VoxelIndex(3, 2, 1), Voxel{});
  EXPECT_FALSE(c.IsUniform());
  EXPECT_EQ(c.Get(3, 2, 1), Voxel{});
  EXPECT_EQ(c.Get(4, 2, 1), stone);
  // The array costs 4 bytes for each of 4096 cells, 16384 bytes on top of the uniform size.
  EXPECT_GE(c.MemoryBytes(), uniformBytes + 4 * kChunkVolume);

  // Collapsing is refused while even one cell differs. Restoring that cell makes it possible
  // again.
  EXPECT_FALSE(c.TryCollapse());
  c.Set(VoxelIndex(3, 2, 1), stone);
  EXPECT_TRUE(c.TryCollapse());
  EXPECT_TRUE(c.IsUniform());
  EXPECT_EQ(c.Get(3, 2, 1), stone);
}

TEST(ChunkStorage, TintsAreSparseAndKeepAChunkExpanded) {
  Chunk c({0, 0, 0});
  const Color32 red{255, 0, 0, 255};
  // The voxels are all still equal here; the tint alone expands the chunk and later blocks the
  // collapse. Setting white removes the entry, as white is what an untinted cell reads as.
  c.SetTint(100, red);
  EXPECT_FALSE(c.IsUniform());
  EXPECT_EQ(c.TintAt(100), red);
  EXPECT_EQ(c.TintAt(101), Color32::White());
  EXPECT_FALSE(c.TryCollapse());
  c.SetTint(100, Color32::White());
  EXPECT_TRUE(c.Tints().empty());
  EXPECT_TRUE(c.TryCollapse());
}

TEST(ChunkMapTest, FindsWithoutCreatingAndReadsMissingCellsAsAir) {
  ChunkMap map;
  EXPECT_EQ(map.Find({1, 2, 3}), nullptr);
  EXPECT_EQ(map.Get({20, 40, 60}), Voxel{});
  bool created = false;
  Chunk& c = map.GetOrAdd({-5, 0, 7}, &created);
  EXPECT_TRUE(created);
  Voxel v;
  v.type = 2;
  // Cell x = -80 is -5 * 16 and z = 112 is 7 * 16, so this is local cell 0 of the chunk just
  // added.
  c.Set(LocalIndexOf({-80, 0, 112}), v);
  EXPECT_EQ(map.Get({-80, 0, 112}), v);
  // The flag is still true from the first call, so GetOrAdd has to write false when the chunk is
  // already there.
  map.GetOrAdd({-5, 0, 7}, &created);
  EXPECT_FALSE(created);
  EXPECT_EQ(map.Size(), 1u);
}

// The kept masks agree with the voxels after each kind of write: single edits, light-only
// edits, bulk writes through the array, fills and collapses.
TEST(ChunkMasks, FollowEveryKindOfWrite) {
  Voxel stone, water, torch;
  stone.SetContent(VoxelContent::Solid);
  stone.SetOpacity(kOpaque);
  water.SetContent(VoxelContent::Liquid);
  water.SetOpacity(2);
  torch.SetContent(VoxelContent::Model);
  // Each property is kept twice: rows along x at [y][z], and the transposed rows along z at
  // [y][x]. Cell (1, 2, 3) is bit 1 of opaque[2][3] and bit 3 of opaqueT[2][1].
  auto check = [](const Chunk& c, const char* when) {
    const ChunkMasks* m = c.Masks();
    ASSERT_NE(m, nullptr) << when;
    for (int i = 0; i < kChunkVolume; ++i) {
      const int x = IndexX(i), y = IndexY(i), z = IndexZ(i);
      const Voxel v = c.Get(i);
      ASSERT_EQ(bool(m->opaque[y][z] >> x & 1), v.Occludes()) << when << " cell " << i;
      ASSERT_EQ(bool(m->opaqueT[y][x] >> z & 1), v.Occludes()) << when << " cell " << i;
      ASSERT_EQ(bool(m->drawn[y][z] >> x & 1), v.IsDrawn()) << when << " cell " << i;
      ASSERT_EQ(bool(m->drawnT[y][x] >> z & 1), v.IsDrawn()) << when << " cell " << i;
    }
  };
  Chunk c({0, 0, 0}, stone);
  EXPECT_EQ(c.Masks(), nullptr) << "a uniform chunk keeps no masks";
  c.Set(VoxelIndex(1, 2, 3), water);
  check(c, "after expanding");
  c.Set(VoxelIndex(15, 15, 15), torch);
  c.Set(VoxelIndex(0, 0, 0), Voxel{});
  Voxel lit = c.Get(VoxelIndex(1, 2, 3));
  lit.SetSun(9);
  c.Set(VoxelIndex(1, 2, 3), lit);
  check(c, "after edits");
  // Writes through this pointer bypass Set, so the masks cannot be updated cell by cell and must
  // be brought up to date before Masks returns them.
  Voxel* cells = c.MutableData();
  for (int i = 0; i < kChunkVolume; i += 7)
    cells[i] = i % 3 ? water : Voxel{};
  check(c, "after a bulk write");
  c.Fill(water);
  // Filling made the chunk uniform; this write expands it again, and the masks must describe the
  // new water rather than the cells before the fill.
  c.Set(5, stone);
  check(c, "after a fill");
  c.Set(5, water);
  EXPECT_TRUE(c.TryCollapse());
  EXPECT_EQ(c.Masks(), nullptr);
}

}  // namespace
}  // namespace voxel
