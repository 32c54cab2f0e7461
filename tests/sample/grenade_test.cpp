/*
 * Puts a grenade into a small flat world, triggers its explosion and compares voxels, damage
 * states, effects and mission progress with what they were before. Most tests build the grenade by
 * hand and report contacts themselves inside the runtime's input step; the last one spawns the
 * items' template and lets it fall. Effects are read by sequence number, so the number has to be
 * taken before the contact. One frame must pass after an explosion before the object is gone, as
 * its removal is only pending until then.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/voxel/rigid_body.h"
#include "sample/grenade_exploder.h"
#include "sample_fixture.h"

namespace sample::test {
namespace {

class GrenadeTest : public SampleFixture {
 protected:
  // A grenade object at a world position, outside any template.
  GrenadeExploder* MakeGrenade(engine::Vec3d at, int damage, int radius) {
    engine::Object* o = rt().CreateObject("Grenade");
    // Transforms hold scene coordinates while the tests think in world coordinates, so the point
    // is converted first.
    o->transform.localPosition = W().ToScene(at);
    auto* g = o->Add<GrenadeExploder>();
    g->damage = damage;
    g->damageRadius = radius;
    g->explosionSound = "boom";
    return g;
  }
  // The cells within `radius` of a point that hold content.
  std::vector<voxel::VoxelPos> SolidNear(engine::Vec3d c, int radius) {
    // Scans a cube with one cell of margin, not a sphere: for y 8.2 and radius 3 it covers cells 4
    // to 12. The surplus cells cancel out when a count before is subtracted from a count after.
    std::vector<voxel::VoxelPos> out;
    for (int64_t y = int64_t(c.y) - radius - 1; y <= int64_t(c.y) + radius + 1; ++y)
      for (int64_t z = int64_t(c.z) - radius - 1; z <= int64_t(c.z) + radius + 1; ++z)
        for (int64_t x = int64_t(c.x) - radius - 1; x <= int64_t(c.x) + radius + 1; ++x)
          if (At({x, y, z}).HasContent()) out.push_back({x, y, z});
    return out;
  }
  std::vector<voxel::ParticleBurst> Explosions(uint64_t since) {
    std::vector<voxel::ParticleBurst> out;
    for (const voxel::ParticleBurst& b : W().effects().BurstsSince(since))
      if (b.style == voxel::BurstStyle::Explosion) out.push_back(b);
    return out;
  }
};

TEST_F(GrenadeTest, TwoContactsInOneStepExplodeOnceAndCountEachRemovedVoxel) {
  StartReady();
  const engine::Vec3d centre{8.5, kGround + 0.2, 8.5};
  const size_t solidBefore = SolidNear(centre, 3).size();
  const int32_t progressBefore = CollectProgress();
  const uint64_t since = W().effects().LastSequence();
  GrenadeExploder* g = MakeGrenade(centre, 40, 3);
  // Taken before the contacts, and still valid after them because the object is only marked for
  // destruction until the next frame.
  engine::Object& grenade = g->Owner();
  rt().Input([&] {  // the physics reports both colliders of one step, one after the other
    g->NotifyFirstContact({nullptr, {}, {0, 1, 0}});
    g->NotifyFirstContact({nullptr, {}, {1, 0, 0}});
  });
  EXPECT_TRUE(g->hasExploded);
  EXPECT_TRUE(grenade.IsDestroyPending());

  const int32_t removed = int32_t(solidBefore - SolidNear(centre, 3).size());
  ASSERT_GT(removed, 0);
  ASSERT_LT(removed, 20) << "below the mission's target, so every unit shows";
  EXPECT_EQ(CollectProgress() - progressBefore, removed);
  // The point at y 8.2 lies in an air cell; the nearest ground is the grass cell 7, whose centre
  // at 7.5 is only 0.7 below.
  EXPECT_FALSE(At({8, kGround - 1, 8}).HasContent()) << "the cell at the centre goes";

  const std::vector<voxel::ParticleBurst> bursts = W().effects().BurstsSince(since);
  ASSERT_EQ(bursts.size(), 1u) << "one explosion, and no particles of the damage itself";
  const voxel::ParticleBurst& b = bursts[0];
  EXPECT_EQ(b.style, voxel::BurstStyle::Explosion);
  EXPECT_EQ(b.count, 50);
  EXPECT_EQ(b.intensity, 10.0f);
  EXPECT_FALSE(b.voxelType.has_value());
  EXPECT_EQ(b.colourStart, (engine::Color{1, 1, 0, 1}));
  EXPECT_EQ(b.colourEnd, (engine::Color{1, 0.5f, 0.5f, 1}));
  EXPECT_LT((b.position - centre).Length(), 1e-5);
  const std::vector<voxel::SoundEvent> sounds = W().effects().SoundsSince(since);
  ASSERT_EQ(sounds.size(), 1u) << "the explosion alone: the damage is silent";
  EXPECT_EQ(sounds[0].name, "boom");

  Frames(1);
  EXPECT_TRUE(Find("Grenade") == nullptr) << "the grenade is gone";
}

TEST_F(GrenadeTest, DamageIsStrongestAtTheCentreAndSurvivorsDoNotHeal) {
  StartReady();
  const engine::Vec3d centre{8.5, 5.5, 8.5};  // inside the ground: stone below, dirt above
  GrenadeExploder* g = MakeGrenade(centre, 100, 5);
  rt().Input([&] { g->NotifyFirstContact({}); });

  struct Hit {
    double distance;
    int taken;
  };
  std::vector<Hit> survivors;
  // Around 8.5, 5.5, 8.5 a radius of 5 reaches cells 0 to 10 in height and 3 to 13 sideways, so
  // these bounds hold the whole ball.
  for (int64_t y = 0; y <= 11; ++y)
    for (int64_t z = 2; z <= 15; ++z)
      for (int64_t x = 2; x <= 15; ++x) {
        const voxel::VoxelPos p{x, y, z};
        const double d = (voxel::VoxelCentre(p) - centre).Length();
        const std::optional<voxel::DamageState> s = W().damage().StateOf(p);
        if (d > 5) {
          EXPECT_FALSE(s.has_value()) << "beyond the radius " << x << "," << y << "," << z;
          // Cells from the ground height up are air from the start, so only those below can prove
          // that nothing was removed.
          if (y < kGround) {
            EXPECT_TRUE(At(p).HasContent());
          }
          continue;
        }
        // Destroyed cells and air have no damage state and say nothing about falloff.
        if (!s) continue;
        const int resistance = W().catalogue().Get(s->type).resistance;
        // Points lost are compared, not points left, since resistances differ: stone with 45 of
        // its 60 left and dirt with 5 of its 20 left have both taken 15.
        survivors.push_back({d, resistance - s->resistancePointsLeft});
      }
  ASSERT_GT(survivors.size(), 10u);
  EXPECT_FALSE(At({8, 5, 8}).HasContent()) << "the centre is destroyed";
  std::sort(survivors.begin(), survivors.end(),
            [](const Hit& a, const Hit& b) { return a.distance < b.distance; });
  for (size_t i = 1; i < survivors.size(); ++i)
    EXPECT_LE(survivors[i].taken, survivors[i - 1].taken) << "at " << survivors[i].distance;
  // The loop above would also accept equal damage at all distances; this demands a real drop from
  // the nearest survivor to the farthest.
  EXPECT_GT(survivors.front().taken, survivors.back().taken);

  const size_t damaged = W().damage().DamagedCount();
  Seconds(W().damageDuration + 1);
  EXPECT_EQ(W().damage().DamagedCount(), damaged) << "partly damaged voxels stay damaged";
}

TEST_F(GrenadeTest, WithoutAWorldTheGrenadeStaysAnInertBody) {
  // The scene has no world, so the fixture's world helpers, which dereference the current world,
  // can't be used here.
  LoadScene(R"([{"name": "Grenade", "components": [{"type": "GrenadeExploder"}]}])");
  auto* g = Find("Grenade")->Get<GrenadeExploder>();
  rt().Input([&] { g->NotifyFirstContact({}); });
  Frames(2);
  // The contact sets the flag even though no explosion follows.
  EXPECT_TRUE(g->hasExploded);
  EXPECT_TRUE(Find("Grenade")) << "it never explodes and is not removed";
}

TEST_F(GrenadeTest, TheItemsTemplateFallsAndExplodesWhereItLands) {
  UseRealTemplate("Items/Grenade");
  StartReady();
  const uint64_t since = W().effects().LastSequence();
  engine::Object* o = rt().Spawn("Items/Grenade", nullptr);
  ASSERT_TRUE(o);
  const auto* body = o->Get<voxel::RigidBody>();
  const auto* g = o->Get<GrenadeExploder>();
  ASSERT_TRUE(body && g);
  EXPECT_EQ(body->shape, voxel::BodyShape::Sphere);
  EXPECT_EQ(g->damage, 100);
  EXPECT_EQ(g->damageRadius, 5);
  EXPECT_FALSE(g->explosionSound.empty());
  const float radius = body->radius;  // the body goes with the grenade when it explodes
  o->transform.localPosition = W().ToScene({8.5, kGround + 4.0, 8.5});
  // The limit of 180 frames, three seconds at 60 a second, makes a grenade that doesn't go off
  // fail the check below instead of looping forever.
  for (int i = 0; i < 180 && Find("Grenade"); ++i)
    Frames(1);
  EXPECT_FALSE(Find("Grenade")) << "it exploded on landing";
  const std::vector<voxel::ParticleBurst> bursts = Explosions(since);
  ASSERT_EQ(bursts.size(), 1u);
  // A sphere touching the ground has its centre one radius above it; the tolerance leaves room for
  // the movement within a physics step.
  EXPECT_NEAR(bursts[0].position.y, kGround + radius, 0.1) << "on the ground";
  EXPECT_FALSE(At({8, kGround - 1, 8}).HasContent());
  EXPECT_FALSE(At({10, kGround - 1, 8}).HasContent()) << "grass within the radius goes too";
}

}  // namespace
}  // namespace sample::test
