/*
 * Checks a world held only in memory: placing voxels, finding or generating chunks, and unloading
 * distant ones. Both tests start from a fresh flat world, and the chunk test records announcements
 * through the event callbacks, so its steps depend on the chunks made before them.
 */
#include <gtest/gtest.h>

#include "voxel_fixture.h"

namespace voxel {
namespace {

using test::Type;

TEST(WorldEdits, PlaceUsesTheDefaultTypeAndKeepsTheTint) {
  auto w = test::FlatWorld();
  const Color32 tint{200, 100, 50, 255};
  ASSERT_TRUE(w->PlaceVoxel({3, 50, -4}, std::nullopt, tint));
  EXPECT_EQ(w->VoxelAt({3, 50, -4}).type, Type("block"));
  EXPECT_EQ(w->TintAt({3, 50, -4}), tint);
  EXPECT_TRUE(w->FindChunk(ChunkOf({3, 50, -4}))->modified);
  EXPECT_TRUE(w->FindChunk(ChunkOf({3, 50, -4}))->rendered);  // meshed with the refresh

  EXPECT_FALSE(w->PlaceVoxel({0, 0, 0}, VoxelTypeId{200}));              // not in the catalogue
  EXPECT_FALSE(w->PlaceVoxel({int64_t{1} << 40, 0, 0}, Type("stone")));  // beyond the world
  // The refused type must not leave a newly generated chunk behind.
  EXPECT_EQ(w->FindChunk({0, 0, 0}), nullptr);
}

TEST(WorldChunks, FindDoesNotCreateGetGeneratesAndAnnounces) {
  auto w = test::FlatWorld();
  std::vector<ChunkPos> added, removed;
  w->events.chunkAdded = [&](Chunk& c) { added.push_back(c.position()); };
  w->events.chunkRemoved = [&](Chunk& c) { removed.push_back(c.position()); };
  EXPECT_EQ(w->ChunkAt({5.0, -3.0, 5.0}, false), nullptr);
  // Negative coordinates round down: y = -3 in chunks 16 high gives chunk -1, not 0.
  Chunk* c = w->ChunkAt({5.0, -3.0, 5.0}, true);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->position(), (ChunkPos{0, -1, 0}));
  EXPECT_TRUE(c->populated);
  EXPECT_EQ(c->UniformValue().type, Type("stone"));
  EXPECT_EQ(w->ChunkAt({5.0, -3.0, 5.0}, true), c);
  EXPECT_EQ(w->ChunkAt({std::nan(""), 0, 0}, true), nullptr);
  // One entry proves that the plain lookup, the repeated request and the NaN position announced
  // nothing.
  EXPECT_EQ(added, (std::vector<ChunkPos>{{0, -1, 0}}));

  w->GetChunk({10, 0, 0});
  w->PlaceVoxel({16 * 12, 0, 0}, Type("block"));  // modified: stays however far away
  EXPECT_EQ(w->UnloadBeyond({0, 0, 0}, 4), 1u);
  EXPECT_EQ(removed, (std::vector<ChunkPos>{{10, 0, 0}}));
  EXPECT_NE(w->FindChunk({12, 0, 0}), nullptr);
  EXPECT_NE(w->FindChunk({0, -1, 0}), nullptr);

  // Columns are kept within a circle: a corner of the square around it goes.
  w->GetChunk({4, 3, 0});
  // Distance is 3² + 3² = 18, past 4² = 16, while {4, 3, 0} lies exactly on the limit and stays.
  w->GetChunk({3, 0, 3});
  removed.clear();
  EXPECT_EQ(w->UnloadBeyond({0, 0, 0}, 4), 1u);
  EXPECT_EQ(removed, (std::vector<ChunkPos>{{3, 0, 3}}));
  EXPECT_NE(w->FindChunk({4, 3, 0}), nullptr) << "height does not count";
}

}  // namespace
}  // namespace voxel
