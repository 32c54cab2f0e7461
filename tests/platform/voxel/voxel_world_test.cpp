/*
 * Drives a running world through the shared fixture and checks how its parts work together:
 * start-up order, chunk streaming, the floating origin, walking and jumping, the camera, the
 * effects of removing voxels, and the limits on values from content. A test sets hooks on world_
 * before it starts the world, then advances frames or seconds and reads the state back through
 * W(). Positions come in two kinds, world and scene, and ToScene and ToWorld convert between them
 * around the origin's pivot. The test of content limits compiles and builds small scene documents
 * directly instead of starting a world.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/ui/ui_root.h"
#include "world_runtime_fixture.h"

namespace voxel {
namespace {

using test::kGround;

class VoxelWorldTest : public test::WorldFixture {};

TEST_F(VoxelWorldTest, StartUpRaisesInitialisedThenEndsItsWaitBeforeTheReadyHook) {
  std::vector<std::string> order;
  // The hook has to be set before the start. It notes what a player would see at that moment, so
  // the expected "hook welcome", without " panel", shows that the start panel was already hidden
  // and the status line already written.
  world_.hooks.worldReady = [&] {
    order.push_back(std::string("hook") + (Find("WorldUi/InitPanel")->IsActive() ? " panel" : "") +
                    (Ui().Status().find("Welcome") == 0 ? " welcome" : ""));
  };
  StartWorld();
  ASSERT_NE(VoxelWorld::Current(), nullptr) << "the world exists once its scene is built";
  // W() can be used once the scene is built, and the first frame raises initialised, so both
  // subscriptions must sit between StartWorld and Frames(1).
  W().initialised.Subscribe([&] { order.push_back("initialised"); });
  W().ready.Subscribe([&] { order.push_back("ready"); });
  EXPECT_FALSE(W().IsInitialised());
  EXPECT_TRUE(Find("WorldUi/InitPanel")->IsActive());
  Frames(1);
  EXPECT_TRUE(W().IsInitialised());
  UntilReady();
  EXPECT_EQ(order, (std::vector<std::string>{"initialised", "ready", "hook welcome"}));
  EXPECT_LT(W().StartupSeconds(), 3.0);

  // Everything within the start radius is meshed, and each chunk has its scene object.
  const ChunkPos centre = ChunkOf(*VoxelAtWorld(W().player().position));
  for (ChunkPos off : {ChunkPos{0, 0, 0}, ChunkPos{1, 0, 0}, ChunkPos{0, -1, 0}}) {
    const Chunk* c = W().world().FindChunk(centre + off);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->rendered);
    EXPECT_TRUE(c->navReady);
    // static_cast does no check at run time, so the handle is compared with ChunkSceneObject
    // before anything is read through it.
    auto* object = static_cast<engine::Object*>(c->sceneHandle);
    ASSERT_EQ(object, W().ChunkSceneObject(*c));
    ASSERT_NE(object->Get<ChunkObject>(), nullptr);
    EXPECT_EQ(object->Get<ChunkObject>()->position, c->position());
    EXPECT_EQ(object->Parent(), Find("World"));
    EXPECT_EQ(object->WorldPosition(), W().ToScene(ChunkOrigin(c->position())));
  }
  Frames(2);
  EXPECT_TRUE(W().player().onGround);
  EXPECT_DOUBLE_EQ(W().player().position.y, kGround);
  // The player's position is at its feet, so the camera stands eyeHeight above the ground.
  EXPECT_NEAR(W().camera().position.y, kGround + W().player().eyeHeight, 1e-6);
}

// The wait itself is the check: if start-up waited for chunks out to radius 5 while a view
// distance of 1 brought in only nearer ones, the world would not become ready.
TEST_F(VoxelWorldTest, AStartRadiusBeyondTheViewStillEndsTheWait) {
  StartWorld({{"viewDistance", 1}, {"startRadius", 5}});
  UntilReady();
}

TEST_F(VoxelWorldTest, StreamingFollowsThePlayerAndUnloadsWhatItLeftBehind) {
  StartReady({{"viewDistance", 3}});
  // Gives streaming time to finish, because the chunk count taken next is the baseline for the
  // bound at the end.
  Frames(120);
  const size_t settled = W().world().chunks().Size();
  EXPECT_EQ(W().world().FindChunk({0, 0, 0})->rendered, true);
  // Far away: the old chunks go unless modified, new ones come in nearest first.
  W().PlaceVoxel({3, kGround, 3}, Id("plank"), Color32::White(), false);
  // With chunks 16 cells wide, x 2000.5 lies in chunk 125 (125 * 16 = 2000), which is the chunk
  // looked up below.
  W().player().Teleport({2000.5, double(kGround), 8.5});
  Frames(240);
  EXPECT_EQ(W().world().FindChunk({0, -1, 1}), nullptr) << "an unmodified chunk was dropped";
  EXPECT_NE(W().world().FindChunk({0, 0, 0}), nullptr) << "a modified chunk is kept";
  ASSERT_NE(W().world().FindChunk({125, 0, 0}), nullptr);
  EXPECT_TRUE(W().world().FindChunk({125, 0, 0})->rendered);
  // If nothing were unloaded, the old area and the new one would add up to about twice the settled
  // count.
  EXPECT_LT(W().world().chunks().Size(), settled * 2);
}

TEST_F(VoxelWorldTest, TheFloatingOriginMovesChunkObjectsAndSceneObjectsButNotTheUi) {
  StartReady();
  engine::Object* crate = rt().CreateObject("Crate");
  crate->transform.localPosition = W().ToScene({10.0, 9.0, 12.0});
  const engine::Vec3 uiBefore = Find("WorldUi")->transform.localPosition;
  // Keeps the player at y 9 during the two frames after the jump instead of letting it fall.
  W().player().gravity = false;
  W().player().Teleport({5000.5, 9.0, -3000.5});
  Frames(2);
  // The pivot lands on a chunk corner at or below the player: 312 * 16 = 4992 for x 5000.5, and
  // -188 * 16 = -3008 for z -3000.5.
  EXPECT_EQ(W().origin().pivot().x, 4992.0);
  EXPECT_EQ(W().origin().pivot().z, -3008.0);
  // The crate keeps its place in the world; so do the chunks' objects.
  const engine::Vec3d crateWorld = W().ToWorld(crate->WorldPosition());
  // The crate's scene x is now 10 - 4992 = -4982, a whole number a float holds exactly, so the way
  // back to the world can be compared without a tolerance.
  EXPECT_DOUBLE_EQ(crateWorld.x, 10.0);
  EXPECT_DOUBLE_EQ(crateWorld.z, 12.0);
  const Chunk* c = W().world().FindChunk({0, 0, 0});
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(static_cast<engine::Object*>(c->sceneHandle)->WorldPosition(),
            W().ToScene(ChunkOrigin(c->position())));
  EXPECT_EQ(Find("WorldUi")->transform.localPosition, uiBefore);
  // Near the player, scene positions are small and exact.
  EXPECT_LT(W().ToScene(W().player().position).x, 16.0f);
}

TEST_F(VoxelWorldTest, ThePlayerFallsWalksClimbsOneCellAndIsStoppedByHigherWalls) {
  StartReady();
  Player& p = W().player();
  p.Teleport({8.5, kGround + 5.0, 8.5});
  Seconds(1.5);
  EXPECT_TRUE(p.onGround);
  EXPECT_DOUBLE_EQ(p.position.y, kGround);
  // A step of one cell at z = 5, a wall of two at z = 1; the player walks along -z.
  for (int x = 0; x < 16; ++x) {
    // The step is two cells deep, z 4 and 5, so the player has to walk across its top before
    // coming down again.
    W().PlaceVoxel({x + 0.5, kGround + 0.5, 5.5}, Id("plank"), Color32::White(), false);
    W().PlaceVoxel({x + 0.5, kGround + 0.5, 4.5}, Id("plank"), Color32::White(), false);
    W().PlaceVoxel({x + 0.5, kGround + 0.5, 1.5}, Id("plank"), Color32::White(), false);
    W().PlaceVoxel({x + 0.5, kGround + 1.5, 1.5}, Id("plank"), Color32::White(), false);
    W().PlaceVoxel({x + 0.5, kGround + 2.5, 1.5}, Id("plank"), Color32::White(), false);
  }
  p.Look(0, 0);
  p.moveInput = {0, 1};
  Seconds(3);
  EXPECT_DOUBLE_EQ(p.position.y, kGround) << "down again behind the step";
  // The wall's cells reach from z 1 to z 2, so the player's centre stops half its own depth in
  // front of z = 2.
  EXPECT_NEAR(p.position.z, 2.0 + Player::kHalfSize.z, 1e-6) << "flush against the wall";
  EXPECT_DOUBLE_EQ(p.position.x, 8.5);
  // Jumping on the spot lifts it and brings it back.
  p.moveInput = {};
  p.jump = true;
  Frames(10);
  EXPECT_GT(p.position.y, kGround + 0.5);
  p.jump = false;
  Seconds(1.5);
  EXPECT_DOUBLE_EQ(p.position.y, kGround);
}

TEST_F(VoxelWorldTest, CameraProjectsToTheViewportAndTestsChunksAgainstItsView) {
  StartReady();
  Stand(8.5, 8.5, 0, 0);  // looking along -z
  const engine::Vec3d eye = W().player().Eye();
  // In viewport coordinates x and y are 0.5 at the middle of the view, and z is the distance ahead
  // of the camera, here 10.
  const engine::Vec3 ahead = W().WorldToViewport({eye.x, eye.y, eye.z - 10});
  EXPECT_NEAR(ahead.x, 0.5f, 1e-4f);
  EXPECT_NEAR(ahead.y, 0.5f, 1e-4f);
  EXPECT_NEAR(ahead.z, 10.0f, 1e-3f);
  EXPECT_LT(W().WorldToViewport({eye.x, eye.y, eye.z + 10}).z, 0) << "behind the camera";
  EXPECT_GT(W().WorldToViewport({eye.x + 3, eye.y + 1, eye.z - 10}).x, 0.5f);
  EXPECT_GT(W().WorldToViewport({eye.x, eye.y + 1, eye.z - 10}).y, 0.5f) << "y grows upwards";
  // The player stands in chunk z 0 and looks along -z: chunk -2 covers z -32 to -16 ahead of it,
  // chunk 3 covers 48 to 64 behind it.
  EXPECT_TRUE(W().InView({0, 0, -2}));
  EXPECT_FALSE(W().InView({0, 0, 3}));
}

TEST_F(VoxelWorldTest, DestroyingRecordsItsBurstAndSoundAndRunsTheRemovalHookLast) {
  std::vector<std::string> seen;
  // Reads the voxel back from inside the hook, so "7 gone" proves that the cell at y 7 was already
  // empty when the hook ran.
  world_.hooks.voxelRemoved = [&](const RemovedVoxel& r) {
    seen.push_back(std::to_string(r.pos.y) +
                   (At(r.pos.x, r.pos.y, r.pos.z).HasContent() ? " still" : " gone"));
  };
  StartReady();
  // Effects carry rising sequence numbers, and taking the last one first lets the Since calls
  // return just what the removal adds.
  const uint64_t before = W().effects().LastSequence();
  EXPECT_TRUE(W().DestroyVoxel({4, kGround - 1, 4}));
  EXPECT_FALSE(W().DestroyVoxel({4, kGround + 3, 4})) << "air: no removal, no hook";
  EXPECT_EQ(seen, (std::vector<std::string>{"7 gone"}));
  const auto bursts = W().effects().BurstsSince(before);
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_EQ(bursts[0].style, BurstStyle::Destruction);
  EXPECT_EQ(bursts[0].position.y, kGround - 0.5);
  EXPECT_EQ(bursts[0].voxelType, Id("grass"));
  const auto sounds = W().effects().SoundsSince(before);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].name, "dig_grass");

  // Area damage as a grenade asks for it: no particles, no sound, no cracks, no recovery.
  AreaDamageOptions blast;
  blast.radius = 2;
  // Damaged voxels show cracks and heal through placeholders. With both switched off, the blast
  // must leave none behind, which the placeholder count at the end checks.
  blast.particles = blast.sound = blast.cracks = blast.recover = false;
  const uint64_t mark = W().effects().LastSequence();
  const auto removed = W().AreaDamage({12.5, kGround - 0.5, 12.5}, blast);
  EXPECT_FALSE(removed.empty());
  // The 1 is the grass voxel destroyed earlier in this test.
  EXPECT_EQ(seen.size(), 1 + removed.size()) << "each removed voxel runs the hook once";
  EXPECT_TRUE(W().effects().BurstsSince(mark).empty());
  EXPECT_TRUE(W().effects().SoundsSince(mark).empty());
  EXPECT_EQ(W().PlaceholderCount(), 0u);
}

TEST_F(VoxelWorldTest, WithoutItsServicesTheWorldSaysSoOnceAndStaysInert) {
  // The services go before the scene is built, so its components find none when they start.
  rt().SetService<WorldServices>(nullptr);
  StartWorld();
  engine::Object* ball = rt().Spawn("Items/Ball", nullptr);
  ASSERT_TRUE(ball);
  Frames(30);
  EXPECT_TRUE(engine::Log::Contains("VoxelWorld on 'World': no world services; it stays inert"));
  EXPECT_TRUE(engine::Log::Contains("DefaultWorldUi on 'WorldUi': no world services"));
  EXPECT_TRUE(engine::Log::Contains("RigidBody on 'Ball(Clone)': no world services"));
  EXPECT_EQ(VoxelWorld::Current(), nullptr);
  EXPECT_EQ(DefaultWorldUi::Current(), nullptr);
  EXPECT_EQ(PlayerItems::Current(), nullptr);
  // The component is still on its object although Current() is null, so it is reached through the
  // scene.
  EXPECT_FALSE(Find("World")->Get<VoxelWorld>()->IsInitialised()) << "no frame of its own ran";
  EXPECT_TRUE(world_.bodies.empty());
}

// The world's place and ground come from content: a value beyond what the world can hold is
// refused with the field and the reason before it reaches the terrain's or the player's sums
// (a spawn of 1e300 became an infinite position; a level top of 2^31 - 1 overflowed).
TEST_F(VoxelWorldTest, ContentPositionsAndHeightsBeyondTheWorldAreRefused) {
  const struct {
    const char* field;
    nlohmann::json value;
    const char* what;
  } cases[] = {
      {"spawn", {1e300, 0, 1e300}, "VoxelWorld.spawn: item 0: 1e+300 is out of range"},
      {"spawn",
       {8.5, 0, -1.2e10},
       "VoxelWorld.spawn: item 2: -1.2e+10 is out of range (-8589934592 to 8589934592)"},
      {"levelFrom", {-1e20, 0}, "VoxelWorld.levelFrom: item 0: -1e+20 is out of range"},
      {"levelTo", {0, 3e38}, "VoxelWorld.levelTo: item 1: 3e+38 is out of range"},
      {"levelTop", 2147483647, "VoxelWorld.levelTop: 2147483647 is out of range (-30000 to 30000)"},
      {"flatHeight", -2147483648, "VoxelWorld.flatHeight: -2147483648 is out of range"},
  };
  // Builds a scene of one object that carries the given component. Compiling must succeed even for
  // refused values, because the range check belongs to Build, which reports an error and returns
  // no roots.
  auto build = [&](const nlohmann::json& world) {
    nlohmann::json doc = {{"scene", "Limits"},
                          {"roots", {{{"name", "World"}, {"components", {world}}}}}};
    std::string error;
    auto bp = engine::Blueprint::Compile("limits.json", doc, error);
    EXPECT_TRUE(bp) << error;
    return bp ? bp->Build(rt(), rt().GetContent()) : engine::BuildResult{};
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    engine::BuildResult built = build({{"type", "VoxelWorld"}, {c.field, c.value}});
    EXPECT_TRUE(built.roots.empty());
    EXPECT_NE(built.error.find("limits.json: object '#World': "), std::string::npos) << built.error;
    EXPECT_NE(built.error.find(c.what), std::string::npos) << built.error;
  }
  // The limits themselves still build.
  engine::BuildResult edge = build({{"type", "VoxelWorld"},
                                    {"spawn", {8589934592.0, 0, -8589934592.0}},
                                    {"levelTop", 30000},
                                    {"flatHeight", -30000}});
  // The limits are inclusive. 8589934592 is 2^33, a power of two that a float holds exactly, so
  // the spawn can be compared exactly below.
  EXPECT_EQ(edge.error, "");
  ASSERT_EQ(edge.roots.size(), 1u);
  EXPECT_EQ(edge.roots[0]->Get<VoxelWorld>()->spawn.z, -8589934592.0f);
}

}  // namespace
}  // namespace voxel
