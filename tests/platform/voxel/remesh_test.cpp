/*
 * Checks which chunk meshes are rebuilt after an edit by comparing mesh versions before and after.
 * An edit marks the chunks whose faces or light it can change, and they are rebuilt at once unless
 * the caller asks for no refresh, in which case they wait for FlushRemesh. The fixture renders a
 * block of chunks in solid stone, so light cannot widen the set; separate tests cover light and
 * explicit redraws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "platform/voxel/voxel_removal.h"
#include "voxel_fixture.h"

namespace voxel {
namespace {

using test::Type;

// A rendered block of chunks underground (uniform stone, no light anywhere), so that an edit
// changes nothing but the cells it touches.
struct RemeshFixture : ::testing::Test {
  std::unique_ptr<World> world = test::FlatWorld();
  const ChunkPos centre{0, -3, 0};

  void SetUp() override { test::RenderAround(*world, centre, 1); }

  // Packs each offset into a key from 0 to 26, with y counting nines, z threes and x ones. Rebuilt
  // undoes this, so both must change together: offset (1, 0, -1) has key 9 + 0 + 2 = 11.
  std::map<int, int> VersionsAround() {
    std::map<int, int> v;
    for (int y = -1; y <= 1; ++y)
      for (int z = -1; z <= 1; ++z)
        for (int x = -1; x <= 1; ++x)
          v[(y + 1) * 9 + (z + 1) * 3 + (x + 1)] =
              test::MeshVersion(*world, centre + ChunkPos{x, y, z});
    return v;
  }
  // Offsets of the chunks whose mesh was rebuilt since `before`.
  std::vector<ChunkPos> Rebuilt(const std::map<int, int>& before) {
    std::vector<ChunkPos> out;
    const std::map<int, int> now = VersionsAround();
    for (const auto& [k, v] : now) {
      if (v != before.at(k)) out.push_back({k % 3 - 1, k / 9 - 1, (k / 3) % 3 - 1});
    }
    return out;
  }
};

TEST_F(RemeshFixture, EditRebuildsOnlyTheChunksSharingTheChangedBorder) {
  struct Case {
    int x, y, z;
    std::vector<ChunkPos> expected;
  } cases[] = {
      {5, 5, 5, {{0, 0, 0}}},
      {0, 5, 5, {{-1, 0, 0}, {0, 0, 0}}},
      {15, 5, 5, {{0, 0, 0}, {1, 0, 0}}},
      {5, 15, 5, {{0, 0, 0}, {0, 1, 0}}},
      {5, 5, 0, {{0, 0, -1}, {0, 0, 0}}},
      {0, 0, 15, {{0, -1, 0}, {-1, 0, 0}, {0, 0, 0}, {0, 0, 1}}},
  };
  for (Case& c : cases) {
    const VoxelPos p = VoxelOfChunk(centre, VoxelIndex(c.x, c.y, c.z));
    auto before = VersionsAround();
    ASSERT_TRUE(RemoveVoxel(*world, p));
    std::vector<ChunkPos> got = Rebuilt(before);
    // One order for both lists lets the vectors be compared as sets, whatever order the cases are
    // written in.
    auto order = [](ChunkPos a, ChunkPos b) {
      return std::tie(a.y, a.z, a.x) < std::tie(b.y, b.z, b.x);
    };
    std::sort(got.begin(), got.end(), order);
    std::sort(c.expected.begin(), c.expected.end(), order);
    EXPECT_EQ(got, c.expected) << "edit at " << c.x << "," << c.y << "," << c.z;
    // The removal has raised versions already, so a new snapshot is needed to see what the
    // placement alone rebuilds. The placement also restores solid stone for the next case.
    before = VersionsAround();
    ASSERT_TRUE(world->PlaceVoxel(p, Type("stone")));  // putting it back touches the same set
    got = Rebuilt(before);
    std::sort(got.begin(), got.end(), order);
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(RemeshFixture, HoleAtTheBorderShowsInBothMeshes) {
  const VoxelPos p = VoxelOfChunk(centre, VoxelIndex(0, 5, 5));
  EXPECT_EQ(world->MeshOf(centre)->QuadCount(), 0u);
  RemoveVoxel(*world, p);
  // A hole has six walls, but the one at -x is a face of the neighbour's stone and belongs to that
  // chunk's mesh.
  EXPECT_EQ(world->MeshOf(centre)->QuadCount(), 5u);  // the pit's walls inside this chunk
  EXPECT_EQ(world->MeshOf(centre + ChunkPos{-1, 0, 0})->QuadCount(), 1u);  // and the +x wall
}

TEST_F(RemeshFixture, WithoutMeshRefreshTheRebuildWaitsInTheQueue) {
  const VoxelPos p = VoxelOfChunk(centre, VoxelIndex(5, 5, 5));
  RemoveVoxel(*world, p);
  const uint32_t v = test::MeshVersion(*world, centre);
  // The last argument switches the refresh off. The version stays until the flush, and an inner
  // cell queues just its own chunk.
  ASSERT_TRUE(world->PlaceVoxel(p, Type("stone"), Color32::White(), false));
  EXPECT_EQ(test::MeshVersion(*world, centre), v);
  EXPECT_EQ(world->PendingRemeshCount(), 1u);
  // SIZE_MAX lifts the limit on how many rebuilds one flush may do.
  world->FlushRemesh(SIZE_MAX);
  EXPECT_EQ(test::MeshVersion(*world, centre), v + 1);
}

TEST(RemeshLight, LightReachingIntoANeighbourRebuildsItToo) {
  auto w = test::FlatWorld();
  test::RenderAround(*w, {0, 0, 0}, 1);
  const uint32_t east = test::MeshVersion(*w, {1, 0, 0});
  const uint32_t far = test::MeshVersion(*w, {-1, 0, 0});
  // x = 14 is not a border cell, so the cube itself changes no face next door; the light alone
  // causes that rebuild. It reaches x = 16 in 2 steps with 12 left, while x = -1 is 15 steps away.
  w->PlaceVoxel({14, 0, 8}, Type("torch"));  // its light crosses x = 16 but not x = -1
  EXPECT_GT(test::MeshVersion(*w, {1, 0, 0}), east);
  EXPECT_EQ(test::MeshVersion(*w, {-1, 0, 0}), far);
  EXPECT_EQ(w->VoxelAt({16, 0, 8}).Torch(), 12);
}

TEST(RedrawTest, RedrawWithOrWithoutNeighbours) {
  auto w = test::FlatWorld();
  test::RenderAround(*w, {0, 0, 0}, 1);
  const uint32_t self = test::MeshVersion(*w, {0, 0, 0});
  const uint32_t side = test::MeshVersion(*w, {1, 0, 0});
  // Nothing was edited, yet the version still rises, because Redraw rebuilds on request and not on
  // change.
  w->Redraw({0, 0, 0}, {.neighbours = false});
  EXPECT_EQ(test::MeshVersion(*w, {0, 0, 0}), self + 1);
  EXPECT_EQ(test::MeshVersion(*w, {1, 0, 0}), side);
  w->Redraw({0, 0, 0}, {.neighbours = true});
  EXPECT_EQ(test::MeshVersion(*w, {1, 0, 0}), side + 1);
}

}  // namespace
}  // namespace voxel
