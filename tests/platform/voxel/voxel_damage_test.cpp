/*
 * Checks damage to voxels: single hits, healing over time and area blasts. VoxelDamage keeps the
 * points left per cell, apart from the voxels in the World, and a voxel that runs out goes through
 * the world's removal routine, whose removed hook the fixture counts. Times are passed in as plain
 * numbers, so healing is tested without waiting.
 */
#include <gtest/gtest.h>

#include "platform/voxel/voxel_damage.h"
#include "voxel_fixture.h"

namespace voxel {
namespace {

using test::Type;

struct DamageFixture : ::testing::Test {
  std::unique_ptr<World> world = test::EmptyWorld();  // no ground for blasts to eat into
  // Works on the world above, so it must stay declared after it to be built later and destroyed
  // earlier.
  VoxelDamage damage{*world};
  int hooks = 0;
  void SetUp() override {
    world->removal.removed = [this](const RemovedVoxel&) { ++hooks; };
  }
};

TEST_F(DamageFixture, HitsWearDownResistanceUntilTheRemovalRoutineTakesTheVoxel) {
  const VoxelPos p{3, 0, 3};
  world->PlaceVoxel(p, Type("dirt"));  // 20 points
  HitResult h = damage.Hit(p, 8, 0.0);
  EXPECT_TRUE(h.hit);
  EXPECT_FALSE(h.removed);
  EXPECT_EQ(h.damageTaken, 8);
  EXPECT_EQ(h.pointsLeft, 12);
  EXPECT_EQ(h.resistance, 20);
  EXPECT_EQ(damage.StateOf(p)->resistancePointsLeft, 12);

  h = damage.Hit(p, 50, 0.5);
  EXPECT_TRUE(h.removed);
  EXPECT_EQ(h.damageTaken, 12);  // only what it had left
  EXPECT_EQ(h.pointsLeft, 0);
  EXPECT_FALSE(world->VoxelAt(p).HasContent());
  EXPECT_EQ(hooks, 1);
  EXPECT_FALSE(damage.StateOf(p));
}

TEST_F(DamageFixture, NothingToDamageInAirOrWaterOrWithNoPoints) {
  world->PlaceVoxel({1, 0, 1}, Type("water"));
  world->PlaceVoxel({2, 0, 1}, Type("dirt"));
  EXPECT_FALSE(damage.Hit({1, 5, 1}, 10, 0).hit);
  EXPECT_FALSE(damage.Hit({1, 0, 1}, 10, 0).hit);
  EXPECT_FALSE(damage.Hit({2, 0, 1}, 0, 0).hit);
  EXPECT_FALSE(damage.Hit({2, 0, 1}, -5, 0).hit);
  EXPECT_EQ(damage.DamagedCount(), 0u);
}

TEST_F(DamageFixture, EveryHitPostponesHealingByTheDamageDuration) {
  const VoxelPos p{3, 0, 3};
  world->PlaceVoxel(p, Type("stone"));
  damage.damageDuration = 2.0;
  damage.Hit(p, 10, 0.0);
  damage.Hit(p, 10, 0.5);
  damage.Hit(p, 10, 1.0);
  // The last hit at 1.0 plus the duration of 2.0 puts healing at 3.0, that moment included.
  // Counted from the first hit it would have come at 2.0.
  EXPECT_EQ(damage.Recover(2.9), 0u);
  EXPECT_EQ(damage.StateOf(p)->resistancePointsLeft, 30);
  EXPECT_EQ(damage.Recover(3.0), 1u);
  EXPECT_FALSE(damage.StateOf(p));
  EXPECT_EQ(damage.Hit(p, 10, 4.0).pointsLeft, 50);  // healed to full
}

TEST_F(DamageFixture, AnotherVoxelInTheCellStartsUndamaged) {
  const VoxelPos p{3, 0, 3};
  world->PlaceVoxel(p, Type("stone"));
  // Leaves the stone 10 of its 60 points. If that state outlived the stone, the later hit of 10
  // would finish the block instead of leaving it 40 - 10 = 30.
  damage.Hit(p, 50, 0.0);
  world->PlaceVoxel(p, Type("block"));
  EXPECT_FALSE(damage.StateOf(p));
  EXPECT_EQ(damage.Hit(p, 10, 0.1).pointsLeft, 30);
}

TEST_F(DamageFixture, AreaDamageIsStrongestAtTheCentreAndReturnsWhatItRemoved) {
  for (int x = 0; x < 12; ++x)
    world->PlaceVoxel({x, 0, 0}, Type("block"));  // 40 points each
  std::vector<std::pair<VoxelPos, HitResult>> survivors;
  // Called here for the voxels that were hit but held; the broken ones come back in the returned
  // list.
  damage.damaged = [&](VoxelPos p, const HitResult& h, const AreaDamageOptions& o) {
    EXPECT_FALSE(o.cracks);
    survivors.push_back({p, h});
  };
  AreaDamageOptions opts;
  opts.damage = 100;
  opts.radius = 5;
  opts.particles = opts.sound = opts.cracks = opts.recover = false;
  const std::vector<RemovedVoxel> removed = damage.AreaDamage({0.5, 0.5, 0.5}, opts, 0.0);

  // 100 * (1 - d / 6): cells up to x = 3 take 50 or more and break; x = 4 and 5 survive.
  ASSERT_EQ(removed.size(), 4u);
  for (const RemovedVoxel& r : removed) {
    EXPECT_LE(r.pos.x, 3);
    EXPECT_EQ(r.voxel.type, Type("block"));
  }
  EXPECT_EQ(hooks, 4);
  ASSERT_EQ(survivors.size(), 2u);
  // At x = 4 the damage is 33.3 and at x = 5 it is 16.7, rounded to 33 and 17. The cell at x = 6
  // lies outside the radius of 5 and takes none.
  EXPECT_EQ(survivors[0].second.pointsLeft, 40 - 33);
  EXPECT_EQ(survivors[1].second.pointsLeft, 40 - 17);
  EXPECT_TRUE(world->VoxelAt({6, 0, 0}).HasContent());
  EXPECT_FALSE(damage.StateOf({6, 0, 0}));
  EXPECT_EQ(damage.Recover(1e9), 0u);  // no recovery asked: the survivors stay damaged
  EXPECT_EQ(damage.StateOf({4, 0, 0})->resistancePointsLeft, 7);
}

TEST_F(DamageFixture, AreaDamageRebuildsEachChunkOnce) {
  test::RenderAround(*world, {0, 0, 0}, 1);
  for (int x = 0; x < 5; ++x)
    world->PlaceVoxel({x, 0, 2}, Type("leaves"));
  // Read after the leaves are placed, so rebuilds caused by placing them are not counted against
  // the blast.
  const uint32_t before = test::MeshVersion(*world, {0, 0, 0});
  AreaDamageOptions opts;
  EXPECT_EQ(damage.AreaDamage({2.5, 0.5, 2.5}, opts, 0).size(), 5u);
  EXPECT_EQ(test::MeshVersion(*world, {0, 0, 0}), before + 1);
}

}  // namespace
}  // namespace voxel
