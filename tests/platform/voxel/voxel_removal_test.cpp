/*
 * Checks the order of steps when a voxel is removed and what the removal sets off around it. A
 * recorder fills the world's removal slots and logs a line per call with the state of the cell at
 * that moment, so whole sequences can be compared. The cell is cleared and its chunk remeshed
 * between the before and after slots, water fills the gap next, and the removed hook of the first
 * voxel comes last, behind any collapse.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/voxel/voxel_removal.h"
#include "platform/voxel/water_flow.h"
#include "voxel_fixture.h"

namespace voxel {
namespace {

using test::Type;

// Records every slot of the removal routine with what the world looked like at that moment.
struct RemovalRecorder {
  std::vector<std::string> log;
  // The slots refer to this recorder and to the world, so both have to stay alive and in place
  // while voxels are removed.
  void Attach(World& w) {
    w.removal.beforeRemoval = [&](const RemovedVoxel& r) {
      log.push_back("before " + Name(r) +
                    (w.VoxelAt(r.pos).type == r.voxel.type ? " present" : ""));
    };
    // The chunk of a voxel just removed exists, so c is used unchecked. The remeshed mark needs a
    // version above meshVersion; where a test leaves that at 0, a first mesh counts too.
    w.removal.afterRemoval = [&](const RemovedVoxel& r) {
      const Chunk* c = w.FindChunk(ChunkOf(r.pos));
      log.push_back("after " + Name(r) + " now " +
                    test::TestCatalogue().Get(w.VoxelAt(r.pos).type).name +
                    (c->modified ? " modified" : "") +
                    (test::MeshVersion(w, ChunkOf(r.pos)) > meshVersion ? " remeshed" : ""));
    };
    w.removal.loosened = [&](const RemovedVoxel& r) { log.push_back("loose " + Name(r)); };
    w.removal.removed = [&](const RemovedVoxel& r) {
      log.push_back("hook " + Name(r) + " now " +
                    test::TestCatalogue().Get(w.VoxelAt(r.pos).type).name);
    };
  }
  static std::string Name(const RemovedVoxel& r) {
    return test::TestCatalogue().Get(r.voxel.type).name;
  }
  uint32_t meshVersion = 0;
};

TEST(RemovalRoutine, StepsRunInOrderAroundTheClearedCell) {
  auto w = test::FlatWorld();
  test::RenderAround(*w, {0, 0, 0}, 1);
  const VoxelPos p{3, 0, 3};
  ASSERT_TRUE(w->PlaceVoxel(p, Type("dirt")));
  // Placing the dirt can mark the chunk as modified; clearing the mark lets the log show that the
  // removal sets it. The mesh version is likewise read after the placing.
  w->FindChunk({0, 0, 0})->modified = false;
  RemovalRecorder rec;
  rec.meshVersion = test::MeshVersion(*w, {0, 0, 0});
  rec.Attach(*w);

  ASSERT_TRUE(RemoveVoxel(*w, p));
  EXPECT_EQ(rec.log,
            (std::vector<std::string>{"before dirt present", "after dirt now air modified remeshed",
                                      "hook dirt now air"}));
  EXPECT_EQ(w->VoxelAt(p).Sun(), 15);  // lit again
}

TEST(RemovalRoutine, CellWithoutContentRunsNoSlot) {
  auto w = test::FlatWorld();
  w->GetChunk({0, 0, 0});
  RemovalRecorder rec;
  rec.Attach(*w);
  EXPECT_FALSE(RemoveVoxel(*w, {3, 3, 3}));    // air
  EXPECT_FALSE(RemoveVoxel(*w, {3, 3, 900}));  // no chunk there: not created either
  EXPECT_EQ(w->FindChunk(ChunkOf({3, 3, 900})), nullptr);
  EXPECT_TRUE(rec.log.empty());
  EXPECT_FALSE(w->FindChunk({0, 0, 0})->modified);
}

TEST(RemovalRoutine, LeavesTheReplacementVoxel) {
  auto w = test::FlatWorld();
  w->PlaceVoxel({1, 0, 1}, Type("ice"));
  RemovalRecorder rec;
  rec.Attach(*w);
  ASSERT_TRUE(RemoveVoxel(*w, {1, 0, 1}));
  EXPECT_EQ(w->VoxelAt({1, 0, 1}).type, Type("water"));
  EXPECT_EQ(w->VoxelAt({1, 0, 1}).WaterLevel(), kFullWater);
  // The log names the voxel taken away, while the part after "now" reads the cell, which already
  // holds the replacement.
  EXPECT_EQ(rec.log.back(), "hook ice now water");
}

TEST(RemovalRoutine, WaterFlowsIntoTheGapAfterTheAfterEventAndBeforeTheHook) {
  auto w = test::FlatWorld();
  w->PlaceVoxel({4, 1, 4}, Type("water"));  // water resting on a dirt voxel
  w->PlaceVoxel({4, 0, 4}, Type("dirt"));
  RemovalRecorder rec;
  rec.Attach(*w);
  ASSERT_TRUE(RemoveVoxel(*w, {4, 0, 4}));
  // The after slot still sees air and the hook sees water, which pins the flow between the two.
  EXPECT_EQ(rec.log,
            (std::vector<std::string>{"before dirt present", "after dirt now air modified remeshed",
                                      "hook dirt now water"}));
  EXPECT_EQ(w->VoxelAt({4, 0, 4}).WaterLevel(), kFullWater);

  // Beside water the gap fills less, and the water then runs on over the frames.
  w->PlaceVoxel({6, 0, 4}, Type("dirt"));
  RemoveVoxel(*w, {4, 1, 4});
  w->PlaceVoxel({5, 0, 4}, Type("dirt"));
  RemoveVoxel(*w, {5, 0, 4});
  EXPECT_EQ(w->VoxelAt({5, 0, 4}).WaterLevel(), kFullWater - kWaterSideLoss);
  EXPECT_GT(FlowWater(*w, 1000), 0u);
  EXPECT_EQ(FlowWater(*w, 1000), 0u);  // settled
  // Going sideways costs 4 levels a cell: 11 at x = 3 and 3 at x = 1, too little to reach x = 0.
  // On the other side the dirt at x = 6 stops the water.
  EXPECT_EQ(w->VoxelAt({3, 0, 4}).WaterLevel(), 11);
  EXPECT_EQ(w->VoxelAt({1, 0, 4}).WaterLevel(), 3);
  EXPECT_FALSE(w->VoxelAt({0, 0, 4}).HasContent());
  EXPECT_EQ(w->VoxelAt({6, 0, 4}).type, Type("dirt"));
}

TEST(RemovalRoutine, CollapseTypeBringsDownWhatItHeldUp) {
  auto w = test::FlatWorld();
  // A trunk of three on the ground with a leaf on top, and a separate pillar beside it.
  for (int y = 0; y < 3; ++y)
    w->PlaceVoxel({5, y, 5}, Type("trunk"));
  w->PlaceVoxel({5, 3, 5}, Type("leaves"));
  w->PlaceVoxel({7, 0, 5}, Type("block"));
  RemovalRecorder rec;
  rec.Attach(*w);

  // With the lowest trunk gone, the cells above touch neither the ground nor the pillar, as x = 6
  // is empty between them.
  ASSERT_TRUE(RemoveVoxel(*w, {5, 0, 5}));
  EXPECT_EQ(rec.log.front(), "before trunk present");
  EXPECT_EQ(rec.log.back(), "hook trunk now air");  // the hook of the first removal comes last
  size_t loose = 0, hooks = 0;
  for (const std::string& line : rec.log) {
    // rfind from position 0 can match at the start alone, so it works as a prefix test whose
    // result adds 0 or 1.
    loose += line.rfind("loose ", 0) == 0;
    hooks += line.rfind("hook ", 0) == 0;
  }
  EXPECT_EQ(loose, 3u);  // two trunk cells and the leaf
  EXPECT_EQ(hooks, 4u);  // every removed voxel counts once
  for (int y = 0; y < 4; ++y)
    EXPECT_FALSE(w->VoxelAt({5, y, 5}).HasContent()) << y;
  EXPECT_EQ(w->VoxelAt({7, 0, 5}).type, Type("block"));
}

TEST(RemovalRoutine, TrunkStillJoinedToTheGroundStays) {
  auto w = test::FlatWorld();
  for (int y = 0; y < 3; ++y)
    w->PlaceVoxel({5, y, 5}, Type("trunk"));
  // The trunk cells at y = 1 and 2 touch this wall, so support also passes sideways through voxels
  // that are not trunk.
  w->PlaceVoxel({6, 2, 5}, Type("block"));
  w->PlaceVoxel({6, 1, 5}, Type("block"));
  w->PlaceVoxel({6, 0, 5}, Type("block"));  // a wall beside the trunk reaches the ground
  RemovalRecorder rec;
  rec.Attach(*w);
  RemoveVoxel(*w, {5, 0, 5});
  EXPECT_EQ(rec.log.size(), 3u);  // before, after, hook: nothing fell
  EXPECT_TRUE(w->VoxelAt({5, 1, 5}).HasContent());
}

TEST(LooseVoxels, LoosenedThenRemovedAndReturnedToTheGridAboveWhatIsThere) {
  auto w = test::FlatWorld();
  w->PlaceVoxel({2, 0, 2}, Type("block"), Color32{0, 255, 0, 255});
  RemovalRecorder rec;
  rec.Attach(*w);
  ASSERT_TRUE(MakeLoose(*w, {2, 0, 2}));
  EXPECT_EQ(rec.log.front(), "loose block");
  EXPECT_EQ(rec.log.back(), "hook block now air");

  w->PlaceVoxel({2, 0, 2}, Type("stone"));  // something took its cell meanwhile
  // The position falls in cell (2, 0, 2), which the stone now fills, so the block lands one cell
  // higher. The tint is handed over separately from the voxel.
  ASSERT_TRUE(ReturnLoose(*w, {2.5, 0.2, 2.5}, test::TestCatalogue().MakeVoxel(Type("block")),
                          Color32{0, 255, 0, 255}));
  EXPECT_EQ(w->VoxelAt({2, 1, 2}).type, Type("block"));
  EXPECT_EQ(w->TintAt({2, 1, 2}), (Color32{0, 255, 0, 255}));
}

}  // namespace
}  // namespace voxel
