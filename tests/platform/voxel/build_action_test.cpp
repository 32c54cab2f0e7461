#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/voxel/rigid_body.h"
#include "world_runtime_fixture.h"

namespace voxel {
namespace {

using test::kGround;

// The sample's items besides the voxel ones: a model, a timed model, a torch and a ball.
class BuildActionTest : public test::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    world_.hooks.itemFolder = [](std::string_view folder, const VoxelCatalogue& voxels) {
      ItemList list;
      if (folder != kDefaultItemFolder) return list;
      auto add = [&](const char* name, ItemCategory category) -> ItemDefinition& {
        list.push_back(std::make_unique<ItemDefinition>());
        list.back()->name = name;
        list.back()->category = category;
        return *list.back();
      };
      add("Post", ItemCategory::Model).model = "Models/Post";
      ItemDefinition& slow = add("SlowPost", ItemCategory::Model);
      slow.model = "Models/Post";
      slow.buildDuration = 1.0f;
      add("Torch", ItemCategory::Torch).voxelType = voxels.Find("torch");
      add("Ball", ItemCategory::General).itemTemplate = "Items/Ball";
      return list;
    };
    world_.hooks.unitConsuming = [this](const InventoryItem& e) {
      calls.push_back("consuming " + e.item->name +
                      (At(8, kGround, 6).HasContent() ? " placed" : ""));
      return false;
    };
    world_.hooks.unitConsumed = [this](const InventoryItem& e, bool) {
      calls.push_back("consumed " + e.item->name);
    };
    world_.hooks.modelBuild = [this](ItemDefinition& item) {
      calls.push_back("model " + item.name);
    };
  }

  // In the world, standing at (8.5, 8.5) and looking down at the ground cell (8, 7, 6): what is
  // placed goes to (8, 8, 6).
  void Ready(bool buildMode = true) {
    StartReady({{"buildMode", buildMode}});
    Stand(8.5, 8.5, 0, -45);
    ASSERT_TRUE(W().Aim());
    ASSERT_EQ(W().Aim()->adjacent, (VoxelPos{8, kGround, 6}));
  }
  void Select(const std::string& name) { ASSERT_TRUE(W().SelectItem(IndexOfItem(name))) << name; }
  float Quantity(const std::string& name) {
    return W().playerItems().Items()[static_cast<size_t>(IndexOfItem(name))].quantity;
  }

  std::vector<std::string> calls;
};

TEST_F(BuildActionTest, AVoxelItemGoesInFrontOfTheAimedFaceAndIsFreeInBuildMode) {
  Ready(true);
  Select("plank");
  EXPECT_EQ(W().Build(), BuildOutcome::VoxelPlaced);
  EXPECT_EQ(TypeAt(8, kGround, 6), "plank");
  EXPECT_EQ(Quantity("plank"), 50.0f);
  EXPECT_TRUE(calls.empty());
  // The aim now hits the new voxel's top; a voxel never goes where the player stands.
  W().player().Look(0, -89);
  Frames(1);
  EXPECT_EQ(W().Build(), BuildOutcome::Nothing);
}

TEST_F(BuildActionTest, OutsideBuildModeAVoxelItemConsumesItsUnitFirst) {
  Ready(false);
  ItemDefinition* plank = W().items().Find("plank");
  ASSERT_TRUE(W().AddInventoryItem(plank, 1));
  EXPECT_EQ(W().playerItems().Items().size(), 1u) << "outside build mode: the collected items";
  ASSERT_TRUE(W().SelectItem(0));
  EXPECT_EQ(W().Build(), BuildOutcome::VoxelPlaced);
  EXPECT_EQ(calls, (std::vector<std::string>{"consuming plank", "consumed plank"}));
  EXPECT_EQ(TypeAt(8, kGround, 6), "plank");
  ASSERT_EQ(W().playerItems().Items().size(), 1u) << "an entry at 0 stays listed";
  EXPECT_EQ(W().playerItems().Items()[0].quantity, 0.0f);
  EXPECT_EQ(W().Build(), BuildOutcome::Nothing) << "nothing left to place";
}

TEST_F(BuildActionTest, ATorchIsAttachedToTheAimedFaceAndThenConsumed) {
  Ready(false);
  ASSERT_TRUE(W().AddInventoryItem(W().items().Find("Torch"), 3));
  ASSERT_TRUE(W().SelectItem(0));
  EXPECT_EQ(W().Build(), BuildOutcome::TorchAttached);
  EXPECT_EQ(TypeAt(8, kGround, 6), "torch");
  EXPECT_EQ(At(8, kGround, 6).Torch(), 14) << "its light is on";
  EXPECT_EQ(calls, (std::vector<std::string>{"consuming Torch placed", "consumed Torch"}));
  EXPECT_EQ(W().playerItems().Items()[0].quantity, 2.0f);
}

TEST_F(BuildActionTest, AGeneralItemIsThrownAsABodyAndCostsAUnitEvenInBuildMode) {
  Ready(true);
  Stand(8.5, 8.5, 0, 10);
  Select("Ball");
  EXPECT_EQ(W().Build(), BuildOutcome::Thrown);
  EXPECT_EQ(calls, (std::vector<std::string>{"consuming Ball", "consumed Ball"}));
  EXPECT_EQ(Quantity("Ball"), 49.0f);
  engine::Object* ball = Find("Ball");
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->Name(), "Ball(Clone)");
  ASSERT_NE(ball->Get<RigidBody>(), nullptr);
  const engine::Vec3 start = ball->WorldPosition();
  Seconds(3);
  const engine::Vec3 end = ball->WorldPosition();
  EXPECT_LT(end.z, start.z - 5) << "it flew forward";
  EXPECT_NEAR(end.y, kGround + 0.25f, 0.05f) << "and came to rest on the ground";
  auto* recorder = ball->Get<test::ContactRecorder>();
  ASSERT_FALSE(recorder->contacts.empty());
  EXPECT_EQ(recorder->contacts[0].other, nullptr) << "the terrain";
}

TEST_F(BuildActionTest, AModelOpensItsPreviewThenIsPlacedWithTheHookBothTimes) {
  Ready(true);
  Select("Post");
  EXPECT_EQ(W().Build(), BuildOutcome::PreviewShown);
  EXPECT_EQ(calls, (std::vector<std::string>{"model Post"}));
  ASSERT_TRUE(W().Preview());
  EXPECT_EQ(W().Preview()->anchor, (VoxelPos{8, kGround, 6}));
  EXPECT_FALSE(At(8, kGround, 6).HasContent()) << "a preview places nothing";
  EXPECT_EQ(W().Build(), BuildOutcome::ModelPlaced);
  EXPECT_EQ(calls, (std::vector<std::string>{"model Post", "consuming Post placed", "consumed Post",
                                             "model Post"}));
  EXPECT_EQ(TypeAt(8, kGround, 6), "plank");
  EXPECT_EQ(TypeAt(8, kGround + 1, 6), "plank");
  EXPECT_EQ(TypeAt(8, kGround + 2, 6), "torch");
  EXPECT_EQ(W().world().TintAt({8, kGround + 2, 6}), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(Quantity("Post"), 49.0f);
  EXPECT_FALSE(W().Preview());
}

TEST_F(BuildActionTest, APreviewClosedOffScreenPlacesAndConsumesNothing) {
  Ready(true);
  Select("Post");
  EXPECT_EQ(W().Build(), BuildOutcome::PreviewShown);
  Stand(8.5, 8.5, 180, 0);  // turned round: the preview lies behind the camera
  EXPECT_EQ(W().Build(), BuildOutcome::PreviewRefused);
  EXPECT_EQ(calls, (std::vector<std::string>{"model Post"}));
  EXPECT_FALSE(At(8, kGround, 6).HasContent());
  EXPECT_EQ(Quantity("Post"), 50.0f);
}

TEST_F(BuildActionTest, ATimedModelGrowsOverItsDurationAndReportsItsEnd) {
  std::vector<VoxelPos> finished;
  world_.hooks.modelBuildFinished = [&](ItemDefinition&, VoxelPos at) { finished.push_back(at); };
  Ready(true);
  Select("SlowPost");
  EXPECT_EQ(W().Build(), BuildOutcome::PreviewShown);
  EXPECT_EQ(W().Build(), BuildOutcome::ModelBuildStarted);
  EXPECT_EQ(Quantity("SlowPost"), 49.0f);
  EXPECT_TRUE(W().TimedBuildRunning());
  EXPECT_EQ(W().Build(), BuildOutcome::Nothing) << "one timed build at a time";
  Seconds(0.5);
  EXPECT_TRUE(At(8, kGround, 6).HasContent()) << "the bottom first";
  EXPECT_FALSE(At(8, kGround + 2, 6).HasContent());
  EXPECT_TRUE(finished.empty());
  Seconds(0.6);
  EXPECT_EQ(TypeAt(8, kGround + 2, 6), "torch");
  EXPECT_EQ(finished, (std::vector<VoxelPos>{{8, kGround, 6}}));
  EXPECT_FALSE(W().TimedBuildRunning());
}

TEST_F(BuildActionTest, NothingHappensWithoutASelectedEntryThatHasUnitsLeft) {
  Ready(true);
  for (const char* name : {"plank", "Torch", "Ball", "Post"}) {
    SCOPED_TRACE(name);
    Select(name);
    W().playerItems().Selected()->quantity = 0;
    EXPECT_EQ(W().Build(), BuildOutcome::Nothing);
  }
  ASSERT_TRUE(W().SelectItem(-1));
  EXPECT_EQ(W().Build(), BuildOutcome::Nothing);
  W().playerItems().selectedItemIndex = 999;
  EXPECT_EQ(W().Build(), BuildOutcome::Nothing);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(At(8, kGround, 6).HasContent());
  EXPECT_EQ(Find("Ball"), nullptr);
  EXPECT_FALSE(W().Preview());
}

}  // namespace
}  // namespace voxel
