/*
 * Edits small worlds and reads back the light stored in their voxels. Sun falls straight down a
 * column and loses each voxel's opacity, while torch light spreads in all six directions and loses
 * one level a step. Placing, removing, creating or adopting something updates the light before the
 * call returns, so the tests read it straight after. Chunks are requested first where a test needs
 * them to exist.
 */
#include <gtest/gtest.h>

#include "platform/voxel/voxel_removal.h"
#include "voxel_fixture.h"

namespace voxel {
namespace {

using test::Type;

uint8_t Sun(const World& w, VoxelPos p) {
  return w.VoxelAt(p).Sun();
}
uint8_t Torch(const World& w, VoxelPos p) {
  return w.VoxelAt(p).Torch();
}

TEST(SunLight, ColumnIsBlockedBelowAnOpaqueVoxelAndOpensAgainOnRemoval) {
  auto w = test::EmptyWorld();
  for (int y = 0; y < 3; ++y)
    w->GetChunk({0, y, 0});
  EXPECT_EQ(Sun(*w, {5, 0, 5}), 15);  // open sky, even across chunks

  // y = 40 lies in chunk 2 and y = 0 in chunk 0, so the shadow has to pass down through two chunk
  // borders.
  ASSERT_TRUE(w->PlaceVoxel({5, 40, 5}, Type("stone")));
  EXPECT_EQ(Sun(*w, {5, 40, 5}), 0);
  EXPECT_EQ(Sun(*w, {5, 39, 5}), 0);
  EXPECT_EQ(Sun(*w, {5, 0, 5}), 0);  // two chunks further down
  EXPECT_EQ(Sun(*w, {5, 41, 5}), 15);
  EXPECT_EQ(Sun(*w, {6, 39, 5}), 15);  // sun falls straight: the next column is untouched

  ASSERT_TRUE(RemoveVoxel(*w, {5, 40, 5}));
  EXPECT_EQ(Sun(*w, {5, 39, 5}), 15);
  EXPECT_EQ(Sun(*w, {5, 0, 5}), 15);
}

TEST(SunLight, ClearAndCloudyVoxelsDimItByTheirOpacity) {
  auto w = test::EmptyWorld();
  w->GetChunk({0, 0, 0});
  w->PlaceVoxel({2, 10, 2}, Type("glass"));
  w->PlaceVoxel({3, 10, 3}, Type("leaves"));
  w->PlaceVoxel({3, 8, 3}, Type("leaves"));
  // Glass takes nothing, and each leaves voxel takes 2: 15 becomes 13 below the first and 11 below
  // the second.
  EXPECT_EQ(Sun(*w, {2, 9, 2}), 15);
  EXPECT_EQ(Sun(*w, {3, 9, 3}), 13);
  EXPECT_EQ(Sun(*w, {3, 7, 3}), 11);
}

TEST(SunLight, NewChunkAboveShadesTheChunkBelow) {
  auto w = test::EmptyWorld();
  w->GetChunk({0, 0, 0});
  EXPECT_EQ(Sun(*w, {4, 15, 4}), 15);
  auto chunk =
      std::make_unique<Chunk>(ChunkPos{0, 1, 0}, test::TestCatalogue().MakeVoxel(Type("stone")));
  // The world takes ownership, so the local pointer is empty afterwards. The chunk below was lit
  // as open sky and must be darkened down to its floor.
  w->AdoptChunk(std::move(chunk));
  EXPECT_EQ(Sun(*w, {4, 15, 4}), 0);
  EXPECT_EQ(Sun(*w, {4, 0, 4}), 0);
}

TEST(TorchLight, SpreadsLosingOneLevelPerStepAcrossChunkBorders) {
  auto w = test::FlatWorld();
  ASSERT_TRUE(w->PlaceVoxel({8, 0, 8}, Type("torch")));
  w->GetChunk({0, 0, 1});
  w->GetChunk({0, 0, 0});
  EXPECT_EQ(Torch(*w, {8, 0, 8}), 14);
  EXPECT_EQ(Torch(*w, {11, 0, 8}), 11);
  // Distance counts steps along the axes: 3 up and 2 in z make 5, so 14 - 5 = 9. At z = 23 it is
  // 15 steps, more than the 14 levels last.
  EXPECT_EQ(Torch(*w, {8, 3, 10}), 9);
  EXPECT_EQ(Torch(*w, {8, 0, 16}), 6);  // in the next chunk
  EXPECT_EQ(Torch(*w, {8, -1, 8}), 0);  // the stone ground takes none
  EXPECT_EQ(Torch(*w, {8, 0, 23}), 0);
}

TEST(TorchLight, PlacedWallForcesTheLightAround) {
  auto w = test::FlatWorld();
  w->PlaceVoxel({8, 0, 8}, Type("torch"));
  EXPECT_EQ(Torch(*w, {10, 0, 8}), 12);
  w->PlaceVoxel({9, 0, 8}, Type("stone"));
  EXPECT_EQ(Torch(*w, {9, 0, 8}), 0);
  // The cell held 12 by the direct way. That stale light has to be taken out before the detour can
  // set the lower 10, since spreading alone just raises levels.
  EXPECT_EQ(Torch(*w, {10, 0, 8}), 10);  // over the top or round the side: four steps
  RemoveVoxel(*w, {9, 0, 8});
  EXPECT_EQ(Torch(*w, {9, 0, 8}), 13);
  EXPECT_EQ(Torch(*w, {10, 0, 8}), 12);
}

TEST(TorchLight, RemovingATorchClearsItsLightButKeepsAnotherTorchs) {
  auto w = test::FlatWorld();
  w->PlaceVoxel({4, 0, 8}, Type("torch"));
  w->PlaceVoxel({12, 0, 8}, Type("torch"));
  // Lights do not add up; the stronger one wins. The near torch gives 14 - 2 = 12 here and the far
  // one 14 - 6 = 8, which is what remains after the removal.
  EXPECT_EQ(Torch(*w, {6, 0, 8}), 12);
  ASSERT_TRUE(RemoveVoxel(*w, {4, 0, 8}));
  EXPECT_EQ(Torch(*w, {4, 0, 8}), 6);  // now lit only from the other torch, 8 steps away
  EXPECT_EQ(Torch(*w, {6, 0, 8}), 8);
  EXPECT_EQ(Torch(*w, {1, 0, 8}), 3);
  ASSERT_TRUE(RemoveVoxel(*w, {12, 0, 8}));
  for (int x = 0; x < 16; ++x)
    EXPECT_EQ(Torch(*w, {x, 0, 8}), 0) << x;
}

TEST(TorchLight, ChunkCreatedLaterReceivesLightFromItsNeighbour) {
  auto w = test::FlatWorld();
  w->PlaceVoxel({8, 0, 15}, Type("torch"));
  // Placing the torch at the border did not create the next chunk, so its light has to be pulled
  // in when that chunk appears: one step gives 13, five give 9.
  ASSERT_EQ(w->FindChunk({0, 0, 1}), nullptr);
  w->GetChunk({0, 0, 1});
  EXPECT_EQ(Torch(*w, {8, 0, 16}), 13);
  EXPECT_EQ(Torch(*w, {8, 0, 20}), 9);
}

}  // namespace
}  // namespace voxel
