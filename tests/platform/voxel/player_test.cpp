#include <gtest/gtest.h>

#include <string>

#include "world_runtime_fixture.h"

namespace voxel {
namespace {

using test::kGround;

// A pool in the flat ground: water from y 3 up to the ground's top (y 7) over x and z 4..11,
// its surface flush with the land around it.
class PlayerTest : public test::WorldFixture {
 protected:
  static constexpr int64_t kLo = 4, kHi = 11, kBed = 3;

  void StartPool(bool buildMode = true) {
    StartReady({{"buildMode", buildMode}});
    EditBatch batch(W().world());
    for (int64_t x = kLo; x <= kHi; ++x)
      for (int64_t z = kLo; z <= kHi; ++z)
        for (int64_t y = kBed; y < kGround; ++y)
          W().world().PlaceVoxel({x, y, z}, Id("water"));
  }
  Player& P() { return W().player(); }
  int SoundsNamed(const std::string& name) {
    int n = 0;
    for (const SoundEvent& s : W().effects().Sounds())
      n += s.name == name;
    return n;
  }
  void Tap() {  // jump pressed for one frame
    P().jump = true;
    Frames(1);
    P().jump = false;
    Frames(3);
  }
};

TEST_F(PlayerTest, InWaterThePlayerSinksSlowlyAndJumpSwimsUpToTheSurface) {
  StartPool();
  P().Teleport({8.5, 5.5, 8.5});
  Seconds(0.5);
  EXPECT_TRUE(P().swimming);
  EXPECT_GT(P().position.y, 5.5 - 0.5) << "a fall would have dropped 2.5 voxels";
  EXPECT_LT(P().position.y, 5.5) << "it sinks";
  Seconds(2);
  EXPECT_GE(P().velocity.y, -Player::kSinkSpeed - 0.05) << "slowly, at most";
  // Held Jump swims up until the head is out, and keeps it there.
  P().jump = true;
  Seconds(3);
  EXPECT_GT(P().Eye().y, double(kGround)) << "the head above the surface";
  EXPECT_LT(P().position.y, double(kGround)) << "the feet in the water: it swims, not flies";
  EXPECT_FALSE(P().flying);
}

TEST_F(PlayerTest, WalkingInWaterIsSlowerThanOnLand) {
  StartPool();
  auto walked = [&](double x, double y) {
    P().Teleport({x, y, 10.5});
    Seconds(0.5);  // settle on the ground or the bed
    const double z0 = P().position.z;
    P().Look(0, 0);
    P().moveInput = {0, 1};
    Seconds(1);
    P().moveInput = {};
    return z0 - P().position.z;
  };
  const double land = walked(2.5, kGround);
  const double water = walked(8.5, kBed);
  EXPECT_NEAR(land, P().walkSpeed, 0.1);
  EXPECT_NEAR(water, P().walkSpeed * Player::kWaterWalk, 0.1);
}

// Swimming towards the shore: with Jump held the swimmer climbs out onto a bank level with the
// water or a voxel higher; without it, it sinks to the bed and stays in.
TEST_F(PlayerTest, AtTheShoreJumpTakesTheSwimmerOutOfTheWater) {
  StartPool();
  struct Case {
    bool highBank, jump, out;
  } cases[] = {
      {false, false, false}, {false, true, true}, {true, false, false}, {true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.highBank ? "high" : "level") + " bank, jump " +
                 (c.jump ? "held" : "not held"));
    for (int64_t x = 0; x < 16; ++x) {  // the bank beyond z = kLo
      if (c.highBank) {
        W().world().PlaceVoxel({x, kGround, kLo - 1}, Id("plank"));
      } else {
        W().world().WriteVoxel({x, kGround, kLo - 1}, Voxel{}, Color32::White(), true);
      }
    }
    P().Teleport({8.5, kGround - 1.2, 7.5});
    P().Look(0, 0);
    P().jump = c.jump;
    P().moveInput = {0, 1};
    Seconds(4);
    P().moveInput = {};
    P().jump = false;
    Seconds(1);
    if (c.out) {  // on the land, on the bank or past it
      EXPECT_TRUE(P().onGround);
      EXPECT_FALSE(P().inWater);
      EXPECT_GE(P().position.y, double(kGround));
      EXPECT_LT(P().position.z, double(kLo));
    } else {
      EXPECT_TRUE(P().inWater);
      EXPECT_GT(P().position.z, double(kLo));
    }
  }
}

TEST_F(PlayerTest, FallingIntoWaterSplashesOnceAndWalkingSoundsTheGroundsSteps) {
  StartPool();
  P().Teleport({8.5, kGround + 3.0, 8.5});
  Seconds(1.5);
  EXPECT_EQ(SoundsNamed("splash"), 1);
  EXPECT_EQ(SoundsNamed("step_grass"), 0) << "no footsteps while swimming";
  // Footsteps follow the way walked: half the speed, half the steps.
  auto steps = [&](float input) {
    P().Teleport({1.5, kGround, 15.5});
    Seconds(0.5);
    const int before = SoundsNamed("step_grass");
    P().Look(-90, 0);  // along +x, round the pool's side
    P().moveInput = {0, input};
    Seconds(3);
    P().moveInput = {};
    return SoundsNamed("step_grass") - before;
  };
  const int full = steps(1), half = steps(0.5f);
  EXPECT_NEAR(full, 3 * P().walkSpeed / Player::kStride, 1.5);
  EXPECT_NEAR(half, full / 2.0, 1.5);
  // On planks they sound of wood.
  for (int64_t x = 0; x < 16; ++x)
    W().world().PlaceVoxel({x, kGround - 1, 15}, Id("plank"));
  steps(1);
  EXPECT_GE(SoundsNamed("step_wood"), 5);
}

TEST_F(PlayerTest, InBuildModeADoubleJumpTogglesFlightWhereJumpRisesAndSinkDescends) {
  StartReady({{"buildMode", true}});
  Frames(30);
  ASSERT_TRUE(P().onGround);
  Tap();
  Tap();
  ASSERT_TRUE(P().flying);
  P().jump = true;
  Seconds(1);
  P().jump = false;
  const double high = P().position.y;
  EXPECT_GT(high, kGround + Player::kFlySpeed * 0.8);
  Seconds(1);
  EXPECT_DOUBLE_EQ(P().position.y, high) << "it hangs where it is";
  P().sink = true;
  Seconds(3);
  P().sink = false;
  EXPECT_DOUBLE_EQ(P().position.y, kGround);
  EXPECT_FALSE(P().flying) << "landed";
  // Two jumps further apart than a double jump are two jumps.
  Tap();
  Seconds(1);
  Tap();
  EXPECT_FALSE(P().flying);
  // A double jump in flight ends it.
  Tap();
  Tap();
  ASSERT_TRUE(P().flying);
  Tap();
  Tap();
  EXPECT_FALSE(P().flying);
}

TEST_F(PlayerTest, OutsideBuildModeADoubleJumpOnlyJumps) {
  StartReady({{"buildMode", false}});
  Frames(30);
  Tap();
  Tap();
  EXPECT_FALSE(P().flying);
  Seconds(1.5);
  EXPECT_DOUBLE_EQ(P().position.y, kGround);
}

TEST_F(PlayerTest, FlightIsKeptInTheSavedPlace) {
  StartReady({{"buildMode", true}});
  Frames(30);
  Tap();
  Tap();
  P().jump = true;
  Seconds(0.5);
  P().jump = false;
  ASSERT_TRUE(P().flying);
  const double high = P().position.y;
  ASSERT_TRUE(W().SaveWorld("flight"));
  P().flying = false;
  Seconds(2);  // down to the ground
  ASSERT_TRUE(W().LoadWorld("flight"));
  Seconds(1);
  EXPECT_TRUE(P().flying);
  EXPECT_NEAR(P().position.y, high, 1e-6) << "still in the air";
}

}  // namespace
}  // namespace voxel
