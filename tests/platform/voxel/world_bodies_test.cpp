// Rigid bodies, navigation agents, placeholders and loose voxels in a running world.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "platform/voxel/nav_agent.h"
#include "platform/voxel/rigid_body.h"
#include "world_runtime_fixture.h"

namespace voxel {
namespace {

using test::ContactRecorder;
using test::kGround;

// The game's own placeholder, as the game would register it.
class GamePlaceholder : public Placeholder {
 public:
  std::vector<std::string> calls;
  // Logs the index, the duration in tenths cut to a whole number, and whether a chunk came along:
  // a duration of 2 with a chunk ends in "20 chunk".
  void StartHealthRecovery(Chunk* chunk, int index, float damageDuration) override {
    calls.push_back("recovery " + std::to_string(index) + " " +
                    std::to_string(static_cast<int>(damageDuration * 10)) +
                    (chunk ? " chunk" : ""));
    // The override listens in and passes the call on, so the base class still does its own
    // recovery work.
    Placeholder::StartHealthRecovery(chunk, index, damageDuration);
  }
};

class WorldBodiesTest : public test::WorldFixture {
 protected:
  // The type has to be registered before a template that names it is used. Declaring Placeholder
  // as its base lets the world find it where it looks for a Placeholder.
  void SetUp() override {
    WorldFixture::SetUp();
    engine::Registry::Get().Add<GamePlaceholder>("GamePlaceholder").Base<Placeholder>();
  }
  // A root object with a body and a recorder at a world position.
  engine::Object* Body(const char* name, engine::Vec3d at, BodyShape shape) {
    engine::Object* o = rt().CreateObject(name);
    o->transform.localPosition = W().ToScene(at);
    RigidBody* rb = o->Add<RigidBody>();
    rb->shape = shape;
    // With this radius a resting body's centre lies half a cell above the ground, for the box as
    // for the sphere.
    rb->radius = 0.5f;
    o->Add<ContactRecorder>();
    return o;
  }
  static const std::vector<engine::Contact>& Contacts(engine::Object* o) {
    return o->Get<ContactRecorder>()->contacts;
  }
};

TEST_F(WorldBodiesTest, FallingBodiesRestOnTheGroundAndReportEachContactAsItBegins) {
  StartReady();
  engine::Object* ball = Body("Ball", {4.5, 12, 4.5}, BodyShape::Sphere);  // bounces once
  engine::Object* box = Body("Box", {10.5, 14, 4.5}, BodyShape::Box);
  // Without bounce the box touches down once and reports one contact. The ball keeps the default
  // bounciness, so its bounce adds a second.
  box->Get<RigidBody>()->bounciness = 0;
  Seconds(3);
  EXPECT_NEAR(ball->WorldPosition().y, kGround + 0.5f, 0.02f);
  EXPECT_NEAR(box->WorldPosition().y, kGround + 0.5f, 0.02f);
  EXPECT_EQ(Contacts(box).size(), 1u);
  EXPECT_EQ(Contacts(ball).size(), 2u) << "it left the ground once after landing";
  // Two more seconds at rest, after which the contact counts must be the same as before.
  Seconds(2);
  for (engine::Object* o : {ball, box}) {
    SCOPED_TRACE(o->Name());
    EXPECT_EQ(Contacts(o).size(), o == box ? 1u : 2u) << "resting is no new contact";
    EXPECT_EQ(Contacts(o)[0].other, nullptr) << "the terrain";
    EXPECT_EQ(Contacts(o)[0].normal, (engine::Vec3{0, 1, 0}));
    EXPECT_TRUE(o->Get<RigidBody>()->TouchingTerrain());
  }
}

TEST_F(WorldBodiesTest, BodiesThatMeetPushApartAndBothHearOfIt) {
  StartReady();
  engine::Object* a = Body("A", {3.5, 14, 4.5}, BodyShape::Sphere);
  engine::Object* b = Body("B", {7.5, 14, 4.5}, BodyShape::Box);
  for (engine::Object* o : {a, b})
    o->Get<RigidBody>()->useGravity = false;
  // The centres start 4 apart and the bodies touch at 1, so closing at 8 per second they meet
  // after 3 / 8 = 0.375 seconds, well within the second that runs.
  a->Get<RigidBody>()->velocity = {4, 0, 0};
  b->Get<RigidBody>()->velocity = {-4, 0, 0};
  Seconds(1);
  ASSERT_EQ(Contacts(a).size(), 1u);
  ASSERT_EQ(Contacts(b).size(), 1u);
  EXPECT_EQ(Contacts(a)[0].other, b);
  EXPECT_EQ(Contacts(b)[0].other, a);
  // Between two bodies the normal points from the one that holds the record towards the other.
  // Against the ground, in the test above, it points up, away from the terrain.
  EXPECT_NEAR(Contacts(a)[0].normal.x, 1.0f, 1e-5f) << "from a towards b";
  EXPECT_LE(a->Get<RigidBody>()->velocity.x, 0.0f);
  EXPECT_GE(b->Get<RigidBody>()->velocity.x, 0.0f);
  // Each body reaches 0.5 from its centre, so centres at least 1 apart no longer overlap.
  EXPECT_GE(b->WorldPosition().x - a->WorldPosition().x, 1.0f - 1e-4f) << "no longer overlapping";
}

TEST_F(WorldBodiesTest, ABodyOverMissingGroundWaitsForItsChunk) {
  StartReady();
  // At z 5000.5 the body is far beyond what is loaded around the player, so there is no ground to
  // test it against.
  engine::Object* far = Body("Far", {0.5, 14, 5000.5}, BodyShape::Sphere);
  const engine::Vec3 at = far->WorldPosition();
  Seconds(1);
  EXPECT_TRUE(far->Get<RigidBody>()->Frozen());
  // Exact equality is meant: a frozen body must not take even one small step of gravity.
  EXPECT_EQ(far->WorldPosition(), at);
}

class NavAgentTest : public WorldBodiesTest {
 protected:
  // Takes the position of the feet. The object itself sits baseOffset above them, so y is raised
  // by 1 here and FeetY takes baseOffset off again; the two must agree or agents would start off
  // the ground.
  NavAgent* Agent(engine::Vec3d feet) {
    engine::Object* o = rt().CreateObject("Foe");
    o->transform.localPosition = W().ToScene({feet.x, feet.y + 1, feet.z});  // base offset 1
    return o->Add<NavAgent>();
  }
  double FeetY(NavAgent* a) { return W().ToWorld(a->Owner().WorldPosition()).y - a->baseOffset; }
};

TEST_F(NavAgentTest, AgentsWalkTheSurfaceToTheirDestinationClimbingOneCell) {
  StartReady();
  for (int x = 10; x < 16; ++x)  // a platform one cell high on the way
    for (int z = 0; z < 16; ++z)
      W().PlaceVoxel({x + 0.5, kGround + 0.5, z + 0.5}, Id("plank"), Color32::White(), false);
  NavAgent* agent = Agent({4.5, double(kGround), 4.5});
  // The goal's y of 30 is far above the land, yet the agent must arrive: where it ends up in
  // height comes from the surface it walks on, not from the goal.
  agent->SetDestination(W().ToScene({14.5, 30, 4.5}));
  EXPECT_EQ(agent->State(), NavState::Walking);
  Seconds(5);
  EXPECT_EQ(agent->State(), NavState::Arrived);
  const engine::Vec3d at = W().ToWorld(agent->Owner().WorldPosition());
  // Start and goal share z 4.5, so the distance it may stop short lies along x alone.
  EXPECT_NEAR(at.x, 14.5, agent->stoppingDistance + 1e-3);
  EXPECT_NEAR(at.z, 4.5, 1e-3);
  EXPECT_DOUBLE_EQ(FeetY(agent), kGround + 1) << "on top of the platform";
}

// Three agents sent to one point with a separation of 1.5: they stop around it, never on one
// spot, and stay so.
TEST_F(NavAgentTest, AgentsWithASeparationKeepItFromEachOtherWhereTheyStop) {
  StartReady();
  std::vector<NavAgent*> agents;
  // The agents start 0.5 apart, well inside the separation of 1.5, so they have to spread out
  // along the way.
  for (double x : {2.5, 3.0, 3.5}) {
    agents.push_back(Agent({x, double(kGround), 2.5}));
    agents.back()->separation = 1.5f;
    agents.back()->stoppingDistance = 3;
    agents.back()->SetDestination(W().ToScene({12.5, 30, 12.5}));
  }
  // Distance on the ground plane, leaving height out.
  auto flat = [&](NavAgent* a, engine::Vec3d p) {
    const engine::Vec3d at = W().ToWorld(a->Owner().WorldPosition());
    return std::hypot(at.x - p.x, at.z - p.z);
  };
  for (int second = 0; second < 20; ++second) {
    Seconds(1);
    if (second < 5) continue;  // on their way
    for (size_t i = 0; i < agents.size(); ++i) {
      EXPECT_EQ(agents[i]->State(), NavState::Arrived) << i << " at " << second << " s";
      EXPECT_GT(flat(agents[i], {12.5, 0, 12.5}), 2.5) << i;
      // An agent may have to stop behind another one, so the limit is the stopping distance plus
      // one separation: 3 + 1.5 = 4.5.
      EXPECT_LT(flat(agents[i], {12.5, 0, 12.5}), 3 + 1.5 + 1e-3) << i;
      // Starting j after i checks each pair once. The bound of 1.4 leaves a tenth of slack below
      // the separation.
      for (size_t j = i + 1; j < agents.size(); ++j)
        EXPECT_GT(flat(agents[i], W().ToWorld(agents[j]->Owner().WorldPosition())), 1.4)
            << i << " and " << j << " at " << second << " s";
    }
  }
}

// The scene moves under the floating origin when the player goes far; a destination keeps
// its place in the world.
TEST_F(NavAgentTest, ADestinationKeepsItsWorldPlaceWhenTheOriginMoves) {
  StartReady();
  NavAgent* agent = Agent({4.5, double(kGround), 4.5});
  const engine::Vec3d goal{12.5, double(kGround), 4.5};
  agent->SetDestination(W().ToScene(goal));
  // The jump comes after the destination is set, so a destination kept as a bare scene position
  // would now be off by as much as the pivot moved.
  W().player().Teleport({5000.5, 40, 5000.5});
  Frames(2);
  ASSERT_GT(W().origin().pivot().x, 1000) << "the origin followed the player";
  const engine::Vec3d now = W().ToWorld(agent->Destination());
  // Scene positions here are near -5000, where neighbouring floats are about 0.0005 apart, so 0.01
  // is ample room for rounding.
  EXPECT_NEAR(now.x, goal.x, 1e-2);
  EXPECT_NEAR(now.z, goal.z, 1e-2);
}

// Walls of plank `high` cells tall along x = `x` for z in [z0, z1].
void WallAlongZ(VoxelWorld& w, VoxelTypeId type, int x, int z0, int z1, int high) {
  // Both z ends are included and y counts up from the ground. Adding 0.5 aims at the middle of a
  // cell, which also holds for negative cells: z -8 gives -7.5, inside the cell from -8 to -7.
  for (int z = z0; z <= z1; ++z)
    for (int y = 0; y < high; ++y)
      w.PlaceVoxel({x + 0.5, kGround + y + 0.5, z + 0.5}, type, Color32::White(), false);
}

TEST_F(NavAgentTest, AgentsFindTheirWayAroundWallsAndCanopiesTooLowToPass) {
  StartReady();
  const VoxelTypeId plank = Id("plank"), leaves = Id("leaves");
  // Three cells are too high for agents that climb one. From z 4.5 the nearer way round is past z
  // = 10, since the other end lies at -8.
  WallAlongZ(W(), plank, 10, -8, 10, 3);  // open beyond z = 10
  // A canopy at head height, from x = 6 to 12 and z = 20 to 30: no way under it.
  for (int x = 6; x <= 12; ++x)
    for (int z = 20; z <= 30; ++z)
      W().PlaceVoxel({x + 0.5, kGround + 1.5, z + 0.5}, leaves, Color32::White(), false);
  NavAgent* walled = Agent({4.5, double(kGround), 4.5});
  walled->SetDestination(W().ToScene({14.5, 0, 4.5}));
  // The leaves leave one free cell above the ground, too little for an agent, and their top is two
  // cells up, too high to climb. The way therefore leads round the canopy.
  NavAgent* shaded = Agent({2.5, double(kGround), 25.5});
  shaded->SetDestination(W().ToScene({16.5, 0, 25.5}));
  Seconds(12);
  for (auto [agent, x, z] : {std::tuple{walled, 14.5, 4.5}, std::tuple{shaded, 16.5, 25.5}}) {
    EXPECT_EQ(agent->State(), NavState::Arrived);
    const engine::Vec3d at = W().ToWorld(agent->Owner().WorldPosition());
    EXPECT_LE(std::hypot(at.x - x, at.z - z), agent->stoppingDistance + 1e-3);
    EXPECT_DOUBLE_EQ(FeetY(agent), kGround) << "on the ground, not over the obstacle";
  }
}

TEST_F(NavAgentTest, AWallBuiltAcrossTheWayOrANewDestinationMakesANewPlan) {
  StartReady();
  NavAgent* agent = Agent({4.5, double(kGround), 4.5});
  agent->SetDestination(W().ToScene({16.5, 0, 4.5}));
  Seconds(0.5);
  ASSERT_EQ(agent->State(), NavState::Walking);
  // The wall goes up once the agent is already walking, so its finished plan runs through cells
  // that are now blocked and has to be replaced.
  WallAlongZ(W(), Id("plank"), 10, -8, 8, 3);  // across the straight way it planned
  Seconds(10);
  EXPECT_EQ(agent->State(), NavState::Arrived);
  // The wall's far face is at x = 11, so beyond 15 the agent has certainly got past it.
  EXPECT_GT(W().ToWorld(agent->Owner().WorldPosition()).x, 15.0);
  // Back to the other side of the wall.
  agent->SetDestination(W().ToScene({4.5, 0, -2.5}));
  Seconds(10);
  EXPECT_EQ(agent->State(), NavState::Arrived);
  EXPECT_LT(W().ToWorld(agent->Owner().WorldPosition()).x, 5.0);
}

TEST_F(NavAgentTest, AnEnclosedDestinationBlocksAndGroundNotReadyForNavigationWaits) {
  StartReady();
  const VoxelTypeId plank = Id("plank");
  WallAlongZ(W(), plank, 10, 0, 8, 3);  // a closed ring from x = 10 to 18, z = 0 to 8
  WallAlongZ(W(), plank, 18, 0, 8, 3);
  // Closes the two remaining sides, at z 0 and z 8. The corners already belong to the walls along
  // z, so x runs from 11 to 17.
  for (int x = 11; x < 18; ++x)
    for (int y = 0; y < 3; ++y) {
      W().PlaceVoxel({x + 0.5, kGround + y + 0.5, 0.5}, plank, Color32::White(), false);
      W().PlaceVoxel({x + 0.5, kGround + y + 0.5, 8.5}, plank, Color32::White(), false);
    }
  NavAgent* walled = Agent({4.5, double(kGround), 4.5});
  walled->SetDestination(W().ToScene({14.5, 0, 4.5}));
  // This agent stands where no chunk is loaded. It must report Waiting rather than Blocked,
  // because nothing is known yet about a way there.
  NavAgent* far = Agent({0.5, double(kGround), 3000.5});
  far->SetDestination(W().ToScene({10.5, 0, 3000.5}));
  Seconds(8);
  EXPECT_EQ(walled->State(), NavState::Blocked);
  const engine::Vec3d at = W().ToWorld(walled->Owner().WorldPosition());
  EXPECT_LT(at.x, 10.0);
  // 9.5 is the middle of the last cell before the wall at x = 10.
  EXPECT_NEAR(at.x, 9.5, 0.5) << "as near as the walk goes";
  EXPECT_EQ(far->State(), NavState::Waiting);
  EXPECT_DOUBLE_EQ(W().ToWorld(far->Owner().WorldPosition()).x, 0.5);
}

TEST_F(NavAgentTest, PathSearchesAreBoundedAndRepeatable) {
  StartReady();
  WallAlongZ(W(), Id("plank"), 10, -8, 10, 3);
  const VoxelPos start{4, kGround, 4};
  const engine::Vec3d goal{14.5, 0, 4.5};
  const NavPath a = FindNavPath(W().world().chunks(), start, goal, 0.5, {}, 4096);
  // The same search again: equal inputs must give the same cells in the same order.
  const NavPath b = FindNavPath(W().world().chunks(), start, goal, 0.5, {}, 4096);
  ASSERT_TRUE(a.complete);
  EXPECT_EQ(a.cells, b.cells);
  // The goal lies at y 0, but the path ends in the cell standing on the ground at the goal's x and
  // z.
  EXPECT_EQ(a.cells.back(), (VoxelPos{14, kGround, 4}));
  for (const VoxelPos& c : a.cells)
    EXPECT_FALSE(c.x == 10 && c.z <= 10) << "through the wall at z " << c.z;
  // A limit of 8 is far too small for the way round the wall. The search then returns an
  // incomplete path that is not empty, so an agent can still get closer.
  const NavPath cut = FindNavPath(W().world().chunks(), start, goal, 0.5, {}, 8);
  EXPECT_FALSE(cut.complete);
  ASSERT_FALSE(cut.cells.empty());
  // Measures from the middle of a cell, hence the 0.5; the start, cell 4, is 14.5 - 4.5 = 10 away.
  auto away = [&](VoxelPos c) { return std::hypot(c.x + 0.5 - goal.x, c.z + 0.5 - goal.z); };
  EXPECT_LT(away(cut.cells.back()), away(start)) << "ends at the nearest cell it found";
}

TEST_F(WorldBodiesTest, PlaceholdersAreMadeFromTheTemplateWithTheGamesComponent) {
  WriteTemplate("World/Placeholder", R"({"name": "Companion",
      "components": [{"type": "GamePlaceholder"}]})");
  // Makes the runtime again once the template file is written, so the world starts with it in
  // place.
  MakeRuntime();
  StartReady();
  // The voxel lies in chunk 0, 0, 0, where positions within the chunk equal world positions.
  const int index = VoxelIndex(3, kGround - 1, 2);
  Placeholder* p = W().GetPlaceholder({0, 0, 0}, index, true);
  ASSERT_NE(p, nullptr);
  EXPECT_NE(dynamic_cast<GamePlaceholder*>(p), nullptr);
  EXPECT_EQ(p->Owner().Name(), "Companion(Clone)");
  EXPECT_EQ(p->Owner().Parent(), W().ChunkSceneObject(*W().world().FindChunk({0, 0, 0})));
  EXPECT_EQ(p->Owner().WorldPosition(), W().ToScene({3.5, kGround - 0.5, 2.5}));
  EXPECT_TRUE(p->hasChunk);
  EXPECT_EQ(p->voxelIndex, index);
  EXPECT_EQ(p->resistancePointsLeft, 20) << "a grass voxel at full health";
  EXPECT_EQ(p->GetChunk(), W().world().FindChunk({0, 0, 0}));
  EXPECT_EQ(W().GetPlaceholder({0, 0, 0}, index, true), p) << "one per voxel";
  // The last argument says whether a missing placeholder is made; with false this is a mere
  // lookup.
  EXPECT_EQ(W().GetPlaceholder({0, 0, 0}, index + 1, false), nullptr);
  // Indices run from 0 to kChunkVolume - 1, so this one is just past the end.
  EXPECT_EQ(W().GetPlaceholder({0, 0, 0}, kChunkVolume, true), nullptr);
  EXPECT_EQ(W().GetPlaceholder({99, 0, 0}, 0, true), nullptr) << "no chunk there";
  // Still one: the lookups above that found nothing made nothing either.
  EXPECT_EQ(W().PlaceholderCount(), 1u);
  // The voxel's removal takes its placeholder along.
  EXPECT_TRUE(W().DestroyVoxel({3, kGround - 1, 2}));
  // Looks the placeholder up again instead of reading p, whose object went with the voxel.
  EXPECT_EQ(W().GetPlaceholder({0, 0, 0}, index, false), nullptr);
}

TEST_F(WorldBodiesTest, AHitShowsCracksAndTheVoxelHealsThroughItsPlaceholder) {
  WriteTemplate("World/Placeholder", R"({"name": "Companion",
      "components": [{"type": "GamePlaceholder"}]})");
  MakeRuntime();
  StartReady();
  const VoxelPos dirt{3, kGround - 2, 2};
  const uint64_t mark = W().effects().LastSequence();
  // Dirt starts with 20 points, so a hit of 5 leaves 15 and cracks it by 5 / 20 = 0.25.
  const HitResult h = W().HitVoxel(dirt, 5);
  EXPECT_TRUE(h.hit);
  EXPECT_FALSE(h.removed);
  auto* p =
      dynamic_cast<GamePlaceholder*>(W().GetPlaceholder({0, 0, 0}, LocalIndexOf(dirt), false));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->resistancePointsLeft, 15);
  EXPECT_TRUE(p->crackVisible);
  EXPECT_FLOAT_EQ(p->crackAmount, 0.25f);
  EXPECT_EQ(p->calls, (std::vector<std::string>{"recovery " + std::to_string(LocalIndexOf(dirt)) +
                                                " 20 chunk"}));
  std::vector<VoxelPos> cracked;
  W().ForEachCrackedVoxel([&](VoxelPos at, float) { cracked.push_back(at); });
  EXPECT_EQ(cracked, (std::vector<VoxelPos>{dirt}));
  ASSERT_EQ(W().effects().BurstsSince(mark).size(), 1u);
  EXPECT_EQ(W().effects().BurstsSince(mark)[0].style, BurstStyle::Damage);
  // Recovery was asked for with a duration of 2, and the extra 0.3 lets it finish.
  Seconds(2.3);
  EXPECT_FALSE(p->crackVisible);
  EXPECT_EQ(p->resistancePointsLeft, 20);
  W().ForEachCrackedVoxel([&](VoxelPos at, float) { ADD_FAILURE() << at.x << " still cracked"; });
  EXPECT_FALSE(W().damage().StateOf(dirt)) << "healed in the world too";
  // Hits that add up to its resistance break it.
  EXPECT_FALSE(W().HitVoxel(dirt, 19).removed);
  EXPECT_TRUE(W().HitVoxel(dirt, 1).removed);
  EXPECT_FALSE(At(dirt.x, dirt.y, dirt.z).HasContent());
}

TEST_F(WorldBodiesTest, ATemplateWithoutAPlaceholderComponentGetsThePlainOne) {
  WriteTemplate("World/Bare", R"({"name": "Bare"})");
  MakeRuntime();
  StartReady({{"placeholderTemplate", "World/Bare"}});
  // The template's own object is used, as its name shows, and the world adds the plain component
  // that it lacks.
  Placeholder* p = W().GetPlaceholder({0, 0, 0}, 5, true);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Owner().Name(), "Bare(Clone)");
  EXPECT_TRUE(engine::Log::Contains("carries no Placeholder component"));
}

TEST_F(WorldBodiesTest, ALooseVoxelFallsAsABodyAndReturnsToTheGridWhereItLies) {
  int removals = 0;
  world_.hooks.voxelRemoved = [&](const RemovedVoxel& r) {
    // The comparison counts as 0 or 1, so removals for other causes add nothing.
    removals += r.cause == RemovalCause::Loose;
  };
  StartReady();
  W().PlaceVoxel({4.5, 12.5, 4.5}, Id("plank"), Color32{10, 20, 30, 255}, false);
  // The reference turns false once the placeholder is gone, which is how the test later sees that
  // the voxel has returned to the grid.
  engine::Ref<Placeholder> loose = W().MakeLoose({4, 12, 4}, 1.0f);
  ASSERT_TRUE(loose);
  EXPECT_EQ(removals, 1);
  EXPECT_FALSE(At(4, 12, 4).HasContent());
  EXPECT_TRUE(loose->dynamic);
  ASSERT_TRUE(loose->rb);
  EXPECT_EQ(loose->Owner().Parent(), nullptr) << "a root, free to move";
  int moving = 0;
  W().ForEachMovingObject(
      [&](const MovingObject& m) { moving += m.voxelType == Id("plank") && m.colour.a == 255; });
  EXPECT_EQ(moving, 1);
  Seconds(0.9);
  // The centre rests 0.45 above the ground rather than 0.5, so a loose voxel's body is slightly
  // smaller than its cell.
  EXPECT_NEAR(loose->Owner().WorldPosition().y, kGround + 0.45f, 0.02f) << "it fell";
  Seconds(1.3);  // its return comes 1 s plus up to another second after it came loose
  EXPECT_FALSE(loose);
  EXPECT_EQ(TypeAt(4, kGround, 4), "plank");
  // The tint travels with the loose voxel and is written back with it.
  EXPECT_EQ(W().world().TintAt({4, kGround, 4}), (Color32{10, 20, 30, 255}));
  EXPECT_EQ(W().MakeLoose({4, 20, 4}, 1.0f), nullptr) << "air cannot come loose";
}

TEST_F(WorldBodiesTest, ACollapseLoosensWhatTheRemovedVoxelHeldUp) {
  StartReady({{"looseDuration", 0}});
  // The trunk stands on the ground and the plank rests on the trunk alone, so removing the trunk
  // takes away its whole support.
  W().PlaceVoxel({6.5, kGround + 0.5, 6.5}, Id("trunk"), Color32::White(), false);
  W().PlaceVoxel({6.5, kGround + 1.5, 6.5}, Id("plank"), Color32::White(), false);
  EXPECT_TRUE(W().DestroyVoxel({6, kGround, 6}));
  // No frame has run since the removal, so the collapse must happen within DestroyVoxel itself.
  EXPECT_FALSE(At(6, kGround + 1, 6).HasContent());
  std::vector<VoxelTypeId> moving;
  W().ForEachMovingObject([&](const MovingObject& m) {
    // A moving object need not have a voxel type, so the optional is tested before it is read.
    if (m.voxelType) moving.push_back(*m.voxelType);
  });
  // The plank alone is moving: the trunk was destroyed, not loosened.
  EXPECT_EQ(moving, (std::vector<VoxelTypeId>{Id("plank")}));
}

}  // namespace
}  // namespace voxel
