/*
 * Checks the shift between double-precision world positions and single-precision scene positions.
 * SetPivot and Follow choose a pivot on chunk corners with y kept at 0, and ToScene and ToWorld
 * subtract or add it. When Follow moves the pivot it returns the offset that existing scene
 * objects need.
 */
#include <gtest/gtest.h>

#include "platform/voxel/floating_origin.h"

namespace voxel {
namespace {

TEST(FloatingOriginTest, SceneIsWorldMinusPivotInXAndZOnly) {
  FloatingOrigin o;
  o.SetPivot({1600.0, 999.0, -3200.0});
  EXPECT_EQ(o.pivot(), (engine::Vec3d{1600.0, 0.0, -3200.0}));
  const engine::Vec3 scene = o.ToScene({1610.25, 70.5, -3190.75});
  EXPECT_EQ(scene, (engine::Vec3{10.25f, 70.5f, 9.25f}));
  EXPECT_EQ(o.ToWorld(scene), (engine::Vec3d{1610.25, 70.5, -3190.75}));
}

TEST(FloatingOriginTest, PivotSnapsToWholeChunks) {
  FloatingOrigin o;
  // Snapping rounds down, so -1 goes to -16 and not to 0.
  o.SetPivot({33.0, 0.0, -1.0});
  EXPECT_EQ(o.pivot(), (engine::Vec3d{32.0, 0.0, -16.0}));
}

TEST(FloatingOriginTest, FollowRecentresOnlyBeyondTheDistanceAndReportsTheShift) {
  FloatingOrigin o(100.0);
  // Each axis is 100 away but the straight line is about 141, so the limit applies to x and z
  // separately.
  EXPECT_EQ(o.Follow({100.0, 5.0, -100.0}), engine::Vec3{});  // exactly at the limit: stays
  EXPECT_EQ(o.pivot(), engine::Vec3d{});

  const engine::Vec3d player{250.0, 5.0, 10.0};
  const engine::Vec3 before = o.ToScene(player);
  // The pivot goes from x = 0 to 240, so the shift is -240 and the player moves from scene x = 250
  // to 10.
  const engine::Vec3 shift = o.Follow(player);
  EXPECT_EQ(o.pivot(), (engine::Vec3d{240.0, 0.0, 0.0}));
  EXPECT_EQ(before + shift, o.ToScene(player));  // scene objects moved by the shift stay put
}

TEST(FloatingOriginTest, FarWorldsKeepFullPrecisionNearThePlayer) {
  FloatingOrigin o;
  // Floats near 1e9 are 64 apart, so the 0.375 would be lost. Both whole parts are multiples of
  // 16, which leaves scene x = 0.375 and z = 0.125, exact in binary.
  const engine::Vec3d far{1.0e9 + 0.375, 12.0, -2.5e8 + 0.125};
  o.Follow(far);
  const engine::Vec3 scene = o.ToScene(far);
  EXPECT_LT(std::fabs(scene.x), 16.0f);
  EXPECT_EQ(o.ToWorld(scene), far);  // 1e9 + 0.375 does not survive single precision alone
  EXPECT_NE(double(static_cast<float>(far.x)), far.x);
}

}  // namespace
}  // namespace voxel
