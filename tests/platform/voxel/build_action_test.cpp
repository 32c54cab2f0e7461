/*
 * Checks what Build does with the selected item: it places a voxel, attaches a torch, throws a
 * body, or opens a model's preview and on the next call places the model or starts its timed
 * build. The fixture supplies templates, items and hooks, and the hooks write to one list, so a
 * test can compare the outcome, the units taken and the order of events. A test usually calls
 * Ready for a known position and aim, then Select, then Build. The later tests cover the aiming
 * ray, the list of voxels with custom models and the limits on model offsets.
 */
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
  // Only prepares things: the world is started later, by Ready or StartReady, so a test can still
  // add a hook or choose the build mode first.
  void SetUp() override {
    WorldFixture::SetUp();
    // Walls of 3 by 3 by 2 round the anchor, with a roof: a room of one cell.
    nlohmann::json cells = nlohmann::json::array();
    // Of the 27 cells, the two at x 0, z 0 with y 0 and 1 are left out, which gives 25. The anchor
    // cell itself is therefore empty, and a check that a Hut stands, or does not, has to look at a
    // wall cell such as (-1, 0, 0).
    for (int y = 0; y < 3; ++y)
      for (int x = -1; x <= 1; ++x)
        for (int z = -1; z <= 1; ++z)
          if (y == 2 || x != 0 || z != 0) cells.push_back({x, y, z, "plank"});
    WriteTemplate("Models/Hut",
                  nlohmann::json{{"name", "Hut"},
                                 {"components", {{{"type", "VoxelModel"}, {"cells", cells}}}}}
                      .dump());
    // Anchored at one end: its anchor is off screen before the rest of it is.
    WriteTemplate("Models/Bench", R"({"name": "Bench", "components": [{"type": "VoxelModel",
        "cells": [[0, 0, 0, "plank"], [1, 0, 0, "plank"], [2, 0, 0, "plank"], [3, 0, 0, "plank"],
                  [0, 1, 0, "plank"], [3, 1, 0, "plank"]]}]})");
    world_.hooks.itemFolder = [](std::string_view folder, const VoxelCatalogue& voxels) {
      ItemList list;
      // Another folder gets an empty list, so these items turn up once.
      if (folder != kDefaultItemFolder) return list;
      // The definitions live on the heap behind the list's pointers, so the returned reference
      // stays good when the list grows.
      auto add = [&](const char* name, ItemCategory category) -> ItemDefinition& {
        list.push_back(std::make_unique<ItemDefinition>());
        list.back()->name = name;
        list.back()->category = category;
        return *list.back();
      };
      add("Post", ItemCategory::Model).model = "Models/Post";
      add("Bench", ItemCategory::Model).model = "Models/Bench";
      add("Hut", ItemCategory::Model).model = "Models/Hut";
      // SlowHut and SlowPost use the same templates as Hut and Post. Their build duration is what
      // makes the second Build start a timed build instead of placing the model at once.
      ItemDefinition& slowHut = add("SlowHut", ItemCategory::Model);
      slowHut.model = "Models/Hut";
      slowHut.buildDuration = 2.0f;
      ItemDefinition& slow = add("SlowPost", ItemCategory::Model);
      slow.model = "Models/Post";
      slow.buildDuration = 1.0f;
      add("Torch", ItemCategory::Torch).voxelType = voxels.Find("torch");
      add("Ball", ItemCategory::General).itemTemplate = "Items/Ball";
      return list;
    };
    // The suffix records whether the target cell was already filled when the unit was about to be
    // taken. A plank gives "consuming plank", as its unit goes first; a torch gives "consuming
    // Torch placed". The cell is fixed, so the suffix means something only for tests that build at
    // (8, 8, 6).
    world_.hooks.unitConsuming = [this](const InventoryItem& e) {
      calls.push_back("consuming " + e.item->name +
                      (At(8, kGround, 6).HasContent() ? " placed" : ""));
      // After false the unit is still taken, as the quantities in the tests show.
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
    // Yaw 0 looks along -z and a negative pitch looks down, so from z 8.5 the aim lands on the
    // ground at z 6.
    Stand(8.5, 8.5, 0, -45);
    ASSERT_TRUE(W().Aim());
    // The coordinates in the tests rest on this cell. A failed ASSERT leaves this helper but not
    // the test that called it.
    ASSERT_EQ(W().Aim()->adjacent, (VoxelPos{8, kGround, 6}));
  }
  void Select(const std::string& name) { ASSERT_TRUE(W().SelectItem(IndexOfItem(name))) << name; }
  // The item has to be in the current list: a negative index would become a huge one in the cast.
  float Quantity(const std::string& name) {
    return W().playerItems().Items()[static_cast<size_t>(IndexOfItem(name))].quantity;
  }

  // What the hooks reported, in order. Tests compare the whole list, so an extra call fails them
  // as well.
  std::vector<std::string> calls;
};

TEST_F(BuildActionTest, AVoxelItemGoesInFrontOfTheAimedFaceAndIsFreeInBuildMode) {
  Ready(true);
  Select("plank");
  EXPECT_EQ(W().Build(), BuildOutcome::VoxelPlaced);
  EXPECT_EQ(TypeAt(8, kGround, 6), "plank");
  // The entry still has its starting 50, and no hook ran: in build mode a voxel item skips
  // consumption altogether.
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
  // No " placed" here: the cell was still empty when the unit was about to be taken, so the voxel
  // is written afterwards.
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
  // Read without a frame in between, so the light has to be set by the time Build returns.
  EXPECT_EQ(At(8, kGround, 6).Torch(), 14) << "its light is on";
  EXPECT_EQ(calls, (std::vector<std::string>{"consuming Torch placed", "consumed Torch"}));
  EXPECT_EQ(W().playerItems().Items()[0].quantity, 2.0f);
}

TEST_F(BuildActionTest, AGeneralItemIsThrownAsABodyAndCostsAUnitEvenInBuildMode) {
  Ready(true);
  // Looks slightly upwards, so the ball leaves in an arc over the ground instead of straight into
  // it.
  Stand(8.5, 8.5, 0, 10);
  Select("Ball");
  EXPECT_EQ(W().Build(), BuildOutcome::Thrown);
  EXPECT_EQ(calls, (std::vector<std::string>{"consuming Ball", "consumed Ball"}));
  EXPECT_EQ(Quantity("Ball"), 49.0f);
  // Find accepts the plain name although the object carries the "(Clone)" suffix. A later test
  // uses the same lookup to show that no ball was thrown.
  engine::Object* ball = Find("Ball");
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->Name(), "Ball(Clone)");
  ASSERT_NE(ball->Get<RigidBody>(), nullptr);
  const engine::Vec3 start = ball->WorldPosition();
  Seconds(3);
  const engine::Vec3 end = ball->WorldPosition();
  // Forward is -z at yaw 0, so flying forward makes z smaller.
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
  // The first entry is from opening the preview. The second Build then fills the cells, takes the
  // unit and calls the model hook last.
  EXPECT_EQ(calls, (std::vector<std::string>{"model Post", "consuming Post placed", "consumed Post",
                                             "model Post"}));
  EXPECT_EQ(TypeAt(8, kGround, 6), "plank");
  EXPECT_EQ(TypeAt(8, kGround + 1, 6), "plank");
  EXPECT_EQ(TypeAt(8, kGround + 2, 6), "torch");
  EXPECT_EQ(W().world().TintAt({8, kGround + 2, 6}), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(Quantity("Post"), 49.0f);
  // Placing closes the preview, so the next Build opens a new one. The loop over pitches below
  // depends on that.
  EXPECT_FALSE(W().Preview());
}

TEST_F(BuildActionTest, APreviewOffScreenIsRefusedWithANoticeAndStaysUntilItIsLookedAt) {
  Ready(true);
  Select("Post");
  EXPECT_EQ(W().Build(), BuildOutcome::PreviewShown);
  Stand(8.5, 8.5, 180, 20);  // turned round, at the sky: the preview lies behind the camera
  EXPECT_EQ(W().Build(), BuildOutcome::PreviewRefused);
  EXPECT_EQ(Ui().Status(), "Look at the model to place it");
  // Still the single entry from opening the preview: a refusal runs no hook and takes no unit.
  EXPECT_EQ(calls, (std::vector<std::string>{"model Post"}));
  EXPECT_FALSE(At(8, kGround, 6).HasContent());
  EXPECT_EQ(Quantity("Post"), 50.0f);
  ASSERT_TRUE(W().Preview()) << "it stays where it was";
  EXPECT_EQ(W().Preview()->anchor, (VoxelPos{8, kGround, 6}));
  Stand(8.5, 8.5, 0, 20);  // back towards it, still at the sky: it is in view again
  // Position and pitch are those of the refused attempt and only the yaw differs, so what counts
  // is that the model is in view, not that the player aims at it.
  EXPECT_EQ(W().Build(), BuildOutcome::ModelPlaced);
  EXPECT_EQ(TypeAt(8, kGround, 6), "plank");
}

// However steeply the player looks down, in any direction, a preview that fits is placed
// exactly where it was shown: its anchor is often off screen then, though the model is not.
TEST_F(BuildActionTest, APreviewThatFitsIsPlacedWhereItShowsAtEveryPitchAndDirection) {
  Ready(true);
  int placed = 0;
  for (const char* model : {"Post", "Hut", "Bench"}) {
    for (float yaw : {0.f, 90.f, 180.f, 270.f}) {
      for (float pitch : {-60.f, -65.f, -70.f, -75.f, -80.f, -89.f}) {
        SCOPED_TRACE(std::string(model) + " yaw " + std::to_string(yaw) + " pitch " +
                     std::to_string(pitch));
        // Each model is placed 24 times, 4 directions by 6 pitches, which the 50 units of an entry
        // cover.
        Select(model);
        Stand(8.5, 8.5, yaw, pitch);
        ASSERT_EQ(W().Build(), BuildOutcome::PreviewShown);
        ASSERT_TRUE(W().Preview()->Fits()) << "nothing stands on the flat ground";
        // The anchor and the cells are copied because the preview is gone once the model is
        // placed.
        const VoxelPos anchor = W().Preview()->anchor;
        const ModelDefinition cells = W().Preview()->model;
        ASSERT_EQ(W().Build(), BuildOutcome::ModelPlaced);
        // Each cell is checked, since the anchor alone would say nothing about a Hut, whose anchor
        // cell is empty.
        for (const ModelCell& c : cells.cells) {
          EXPECT_TRUE(
              At(anchor.x + c.offset.x, anchor.y + c.offset.y, anchor.z + c.offset.z).HasContent());
        }
        ++placed;
        // A model left standing would catch the aim or block the preview of the next case, as they
        // all share one world.
        for (const ModelCell& c : cells.cells)  // the ground clear for the next case
          W().world().WriteVoxel(anchor + c.offset, Voxel{}, Color32::White(), true);
        Frames(1);
      }
    }
  }
  // 3 models by 4 directions by 6 pitches.
  EXPECT_EQ(placed, 72);
}

TEST_F(BuildActionTest, ATimedModelGrowsOverItsDurationAndReportsItsEnd) {
  std::vector<VoxelPos> finished;
  world_.hooks.modelBuildFinished = [&](ItemDefinition&, VoxelPos at) { finished.push_back(at); };
  Ready(true);
  Select("SlowPost");
  EXPECT_EQ(W().Build(), BuildOutcome::PreviewShown);
  EXPECT_EQ(W().Build(), BuildOutcome::ModelBuildStarted);
  // The unit is taken when the build starts, not when it ends.
  EXPECT_EQ(Quantity("SlowPost"), 49.0f);
  EXPECT_TRUE(W().TimedBuildRunning());
  EXPECT_EQ(W().Build(), BuildOutcome::Nothing) << "one timed build at a time";
  // Half of the 1 second duration: the lowest of the Post's three cells stands and the top one
  // does not. The further 0.6 seconds carry it past the end.
  Seconds(0.5);
  EXPECT_TRUE(At(8, kGround, 6).HasContent()) << "the bottom first";
  EXPECT_FALSE(At(8, kGround + 2, 6).HasContent());
  EXPECT_TRUE(finished.empty());
  Seconds(0.6);
  EXPECT_EQ(TypeAt(8, kGround + 2, 6), "torch");
  // Reported once, with the anchor of the model.
  EXPECT_EQ(finished, (std::vector<VoxelPos>{{8, kGround, 6}}));
  EXPECT_FALSE(W().TimedBuildRunning());
}

TEST_F(BuildActionTest, NothingHappensWithoutASelectedEntryThatHasUnitsLeft) {
  Ready(true);
  // One item for each way of building: voxel, torch, thrown body and model.
  for (const char* name : {"plank", "Torch", "Ball", "Post"}) {
    SCOPED_TRACE(name);
    Select(name);
    W().playerItems().Selected()->quantity = 0;
    EXPECT_EQ(W().Build(), BuildOutcome::Nothing);
  }
  ASSERT_TRUE(W().SelectItem(-1));
  EXPECT_EQ(W().Build(), BuildOutcome::Nothing);
  // Set directly, past SelectItem, to give Build an index beyond the end of the list.
  W().playerItems().selectedItemIndex = 999;
  EXPECT_EQ(W().Build(), BuildOutcome::Nothing);
  // Covers all six attempts above: none of them got as far as a hook.
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(At(8, kGround, 6).HasContent());
  EXPECT_EQ(Find("Ball"), nullptr);
  EXPECT_FALSE(W().Preview());
}

TEST_F(BuildActionTest, APreviewThatWouldTakeThePlayerInStandsInFrontOfThePlayer) {
  Ready(true);
  Stand(8.5, 8.5, 0, -70);  // the aim falls just in front of the feet
  ASSERT_EQ(W().Aim()->adjacent, (VoxelPos{8, kGround, 7}));
  Select("Hut");
  EXPECT_EQ(W().Build(), BuildOutcome::PreviewShown);
  // At (8, 8, 7) its walls would stand round the player (z 8); it is pushed away along -z.
  EXPECT_EQ(W().Preview()->anchor, (VoxelPos{8, kGround, 6}));
  EXPECT_FALSE(W().Preview()->enclosesPlayer);
  EXPECT_TRUE(W().Preview()->Fits());
  // Looking to the right (+x): it follows the aim and stands clear of the player there too.
  Stand(8.5, 8.5, -90, -55);
  ASSERT_EQ(W().Aim()->adjacent, (VoxelPos{9, kGround, 8}));
  // The aimed cell is x 9, but a Hut reaches one cell to each side and would take in x 8, where
  // the player stands. With its anchor at x 10 it covers 9 to 11.
  EXPECT_EQ(W().Preview()->anchor, (VoxelPos{10, kGround, 8}));
  EXPECT_EQ(W().Build(), BuildOutcome::ModelPlaced);
  EXPECT_EQ(TypeAt(9, kGround, 8), "plank");
  // The corner cells of the placed Hut: one cell to each side of the anchor and three high.
  EXPECT_FALSE(W().player().Overlaps({9, kGround, 7}, {11, kGround + 2, 9}));
}

TEST_F(BuildActionTest, ABlockedCellShowsAndRefusesThePlacementUntilItIsClear) {
  Ready(true);
  Select("Hut");
  EXPECT_EQ(W().Build(), BuildOutcome::PreviewShown);
  ASSERT_EQ(W().Preview()->anchor, (VoxelPos{8, kGround, 6}));
  // Seen from the anchor (8, 8, 6) this is offset (1, 1, -1), the upper cell of a corner of the
  // Hut's walls.
  ASSERT_TRUE(
      W().PlaceVoxel(VoxelCentre({9, kGround + 1, 5}), Id("stone"), Color32::White(), false));
  Frames(1);
  const ModelPreview& preview = *W().Preview();
  size_t blocked = 0;
  // The flags in blocked run parallel to the model's cells. The one at the stone has to be set and
  // the others clear, so the player can be shown which cell is in the way.
  for (size_t i = 0; i < preview.model.cells.size(); ++i) {
    const bool there = preview.model.cells[i].offset == VoxelPos{1, 1, -1};
    EXPECT_EQ(preview.blocked[i] != 0, there) << i;
    blocked += preview.blocked[i];
  }
  EXPECT_EQ(blocked, 1u);
  EXPECT_EQ(W().Build(), BuildOutcome::PreviewRefused);
  EXPECT_EQ(Ui().Status(), "The model does not fit here");
  EXPECT_EQ(Quantity("Hut"), 50.0f);
  // A wall cell that was free stays empty too: a model that does not fit is refused whole, not
  // built around the obstacle.
  EXPECT_FALSE(At(8, kGround, 5).HasContent());
  ASSERT_TRUE(W().Preview()) << "it stays up for another place";
  ASSERT_TRUE(W().DestroyVoxel({9, kGround + 1, 5}));
  Frames(1);
  EXPECT_TRUE(W().Preview()->Fits());
  EXPECT_EQ(W().Build(), BuildOutcome::ModelPlaced);
  EXPECT_EQ(TypeAt(9, kGround + 1, 5), "plank");
}

TEST_F(BuildActionTest, AModelThatWouldCloseThePlayerInIsRefused) {
  Ready(true);
  Select("Hut");
  EXPECT_EQ(W().Build(), BuildOutcome::PreviewShown);
  Stand(8.5, 8.5, 0, 80);  // at the sky: the preview stays at (8, 8, 6)...
  W().player().Teleport({8.5, double(kGround), 6.5});  // ...and the player walks into its room
  Frames(1);
  // The player stands in the empty middle, where the Hut has no cell, so it is being enclosed that
  // makes Fits false here.
  EXPECT_TRUE(W().Preview()->enclosesPlayer);
  EXPECT_FALSE(W().Preview()->Fits());
  EXPECT_EQ(W().Build(), BuildOutcome::PreviewRefused);
  EXPECT_EQ(Ui().Status(), "Step back: the model would close you in");
  // A wall cell, as the anchor would be empty even if the Hut had been placed.
  EXPECT_FALSE(At(7, kGround, 6).HasContent());
  EXPECT_EQ(Quantity("Hut"), 50.0f);
}

TEST_F(BuildActionTest, APlayerWhoWalksIntoATimedBuildIsMovedOutOfItsSite) {
  Ready(true);
  Select("SlowHut");
  EXPECT_EQ(W().Build(), BuildOutcome::PreviewShown);
  EXPECT_EQ(W().Build(), BuildOutcome::ModelBuildStarted);
  // Early in the 2 second build, so the player can still get into the room.
  Seconds(0.2);
  W().player().Teleport({8.5, double(kGround), 6.5});  // the room, still without walls
  Seconds(2);
  EXPECT_FALSE(W().TimedBuildRunning());
  // The box spans the whole site, so the player has to be out of the room as well as clear of the
  // walls.
  EXPECT_FALSE(W().player().Overlaps({7, kGround, 5}, {9, kGround + 2, 7}));
  EXPECT_EQ(Ui().Status(), "You were moved out of the building site");
  // The build was finished in spite of the player: a corner stands, and so does the roof over the
  // place where the player was.
  EXPECT_EQ(TypeAt(7, kGround, 5), "plank");
  EXPECT_EQ(TypeAt(8, kGround + 2, 6), "plank");
}

TEST_F(BuildActionTest, TheAimPassesACustomModelsCellWhereItMissesThePlaceholdersBox) {
  Ready(true);
  ASSERT_TRUE(W().PlaceVoxel(VoxelCentre({8, kGround, 6}), Id("torch"), Color32::White(), false));
  struct Case {
    float yaw, pitch;
    VoxelPos hit;
  } cases[] = {
      {0, -28, {8, kGround, 6}},       // through the torch's stick
      {-6, -28, {8, kGround - 1, 5}},  // through its cell beside it, onto the ground behind
  };
  for (const Case& c : cases) {
    // The torch's centre is 2 away along z, so a yaw of 6 degrees moves the ray about 0.21
    // sideways there. That is past half of the box's width, 0.1, but within half of the cell, 0.5:
    // the ray crosses the cell, misses the torch and must go on.
    Stand(8.5, 8.5, c.yaw, c.pitch);
    const std::optional<VoxelRayHit> aim = W().Aim();
    ASSERT_TRUE(aim) << c.yaw;
    EXPECT_EQ(aim->voxel, c.hit) << c.yaw;
  }
  // Aimed at, the torch got its placeholder, with the torch's box round it.
  const Placeholder* p =
      W().FindPlaceholder(ChunkOf({8, kGround, 6}), LocalIndexOf({8, kGround, 6}));
  ASSERT_TRUE(p);
  const SceneBounds box = p->GetWorldSpaceBounds();
  // The box is in scene space, so the cell's centre has to be converted before the two can be
  // compared.
  const engine::Vec3 centre = W().ToScene(VoxelCentre({8, kGround, 6}));
  EXPECT_NEAR(box.centre.y, centre.y - 0.2f, 1e-4);
  EXPECT_NEAR(box.size.x, 0.2f, 1e-6);
}

TEST_F(BuildActionTest, CustomModelsAreListedForDrawingWhileTheyStandAndAfterALoad) {
  Ready(true);
  // Collects the voxels afresh at each call and checks the type of each on the way, so the
  // ground's voxels must not be in it.
  auto listed = [&] {
    std::vector<VoxelPos> out;
    W().ForEachModelVoxel([&](VoxelPos p, const VoxelType& type) {
      EXPECT_EQ(type.name, "torch");
      out.push_back(p);
    });
    return out;
  };
  EXPECT_TRUE(listed().empty());
  Select("Torch");
  EXPECT_EQ(W().Build(), BuildOutcome::TorchAttached);
  EXPECT_EQ(listed(), (std::vector<VoxelPos>{{8, kGround, 6}}));
  ASSERT_TRUE(W().SaveWorld("torchlit").ok);
  // Destroyed after saving, so that only the load can bring the torch back.
  ASSERT_TRUE(W().DestroyVoxel({8, kGround, 6}));
  EXPECT_TRUE(listed().empty());
  ASSERT_TRUE(W().LoadWorld("torchlit").ok);
  Frames(2);
  EXPECT_EQ(listed(), (std::vector<VoxelPos>{{8, kGround, 6}})) << "read from the loaded chunk";
}

TEST_F(BuildActionTest, TheAimingRayIsTheCamerasRayInWorldCoordinatesEveryFrame) {
  Ready(true);
  // At a million, neighbouring float values are 0.0625 apart, far coarser than the tolerance of
  // 1e-6 below. World coordinates need doubles there, while scene coordinates stay small by being
  // measured from the pivot.
  W().player().Teleport({1e6 + 0.5, double(kGround), 8.5});  // far out: the pivot moves
  W().player().Look(30, -20);
  Frames(2);
  const Rayd& ray = W().AimingRay();
  // Through scene space, where the eye's offset from the pivot is a float.
  EXPECT_NEAR(ray.origin().x, W().camera().position.x, 1e-6);
  EXPECT_NEAR(ray.origin().y, W().camera().position.y, 1e-6);
  EXPECT_NEAR(ray.origin().z, W().camera().position.z, 1e-6);
  const engine::Vec3 f = W().camera().Forward();
  EXPECT_NEAR(ray.direction().x, f.x, 1e-6);
  EXPECT_NEAR(ray.direction().y, f.y, 1e-6);
  EXPECT_NEAR(ray.direction().z, f.z, 1e-6);
  // Shows that the pivot did move; at 0 the checks above would not have tested the conversion.
  EXPECT_NE(W().origin().pivot().x, 0.0);
}

// A model's cells come from content: an offset past int64 read back wrapped (2^64 - 1 as -1)
// and was built one cell off instead of being refused.
TEST_F(BuildActionTest, ModelCellsOutsideTheirReachAreRefusedWithTheCell) {
  StartReady();
  // An offset may reach 256 either way. The cases are a value past int64, the lowest int64, whose
  // absolute value does not fit in int64, and 257, one step too far. The number in the message
  // counts cells from 0, so the second cell is "cell 1".
  const struct {
    const char* cells;
    const char* says;
  } cases[] = {
      {R"([[0, 0, 0, "plank"], [18446744073709551615, 0, 0, "plank"]])", "cell 1: offsets reach"},
      {R"([[0, -9223372036854775808, 0, "plank"]])", "cell 0: offsets reach"},
      {R"([[0, 0, 257, "plank"]])", "cell 0: offsets reach"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cells);
    const std::string path = "Models/Bad" + std::to_string(n++);  // templates load once
    WriteTemplate(path, std::string(R"({"name": "Bad", "components": [{"type": "VoxelModel",
        "cells": )") + c.cells +
                            "}]}");
    std::string error;
    EXPECT_FALSE(LoadModel(rt().GetContent(), path, W().catalogue(), &error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  std::string error;
  // Both ends of the range in one cell, which must be accepted: 256 is still inside.
  WriteTemplate("Models/Edge", R"({"name": "Edge", "components": [{"type": "VoxelModel",
      "cells": [[-256, 0, 256, "plank"]]}]})");
  auto edge = LoadModel(rt().GetContent(), "Models/Edge", W().catalogue(), &error);
  ASSERT_TRUE(edge) << error;
  EXPECT_EQ(edge->cells[0].offset, (VoxelPos{-256, 0, 256}));
}

}  // namespace
}  // namespace voxel
