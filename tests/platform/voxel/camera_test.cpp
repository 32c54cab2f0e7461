/*
 * Checks camera directions, projection and frustum tests against hand-worked numbers. Where
 * projection is involved, a FloatingOrigin moves world positions into the scene, the camera builds
 * its matrix for that same origin, and points, boxes or chunks are then judged in scene space.
 * Matrix and tested positions have to share one origin, or they would be offset from each other by
 * the pivot.
 */
#include <gtest/gtest.h>

#include "platform/voxel/camera.h"

namespace voxel {
namespace {

TEST(CameraTest, YawAndPitchTurnTheForwardDirection) {
  Camera c;
  EXPECT_NEAR(c.Forward().z, -1.0f, 1e-6f);
  c.yawDegrees = 90;
  EXPECT_NEAR(c.Forward().x, -1.0f, 1e-6f);  // a left turn
  c.yawDegrees = 0;
  c.pitchDegrees = 30;
  EXPECT_NEAR(c.Forward().y, 0.5f, 1e-6f);  // pitch looks up
}

TEST(CameraTest, PointAheadProjectsToTheScreenCentreAndDepthRangeIsNearToFar) {
  Camera c;
  c.position = {100.0, 20.0, -50.0};
  c.yawDegrees = -90;  // facing +x
  FloatingOrigin origin;
  // Both values are multiples of 16, so snapping leaves the pivot alone and the camera sits at
  // scene (4, 20, -2).
  origin.SetPivot({96.0, 0.0, -48.0});
  const Mat4 vp = c.ViewProjection(origin);
  auto ndc = [&](engine::Vec3d world) {
    const auto clip = vp.Transform(origin.ToScene(world));
    return engine::Vec3{clip[0] / clip[3], clip[1] / clip[3], clip[2] / clip[3]};
  };
  const engine::Vec3 ahead = ndc({110.0, 20.0, -50.0});
  EXPECT_NEAR(ahead.x, 0.0f, 1e-5f);
  EXPECT_NEAR(ahead.y, 0.0f, 1e-5f);
  // After the division by clip[3], depth runs from -1 at the near plane to 1 at the far one.
  EXPECT_NEAR(ndc({100.0 + c.nearPlane, 20.0, -50.0}).z, -1.0f, 1e-3f);
  EXPECT_NEAR(ndc({100.0 + c.farPlane, 20.0, -50.0}).z, 1.0f, 1e-3f);
  EXPECT_GT(ndc({110.0, 20.0, -49.0}).x, 0.0f);  // facing +x, +z lies to the right
  EXPECT_GT(ndc({110.0, 21.0, -50.0}).y, 0.0f);
}

TEST(FrustumTest, PointsAndBoxesInsideAndOutside) {
  Camera c;
  // With 90 degrees and aspect 1 the view reaches as far sideways as ahead: at depth 10 its edges
  // are x = -10 and x = 10, so 9 is inside and 11 outside.
  c.fovYDegrees = 90;
  c.aspect = 1;
  c.farPlane = 100;
  FloatingOrigin origin;
  const Frustum f = Frustum::FromMatrix(c.ViewProjection(origin));
  struct Case {
    engine::Vec3 p;
    bool inside;
  } points[] = {{{0, 0, -10}, true},    {{0, 0, 10}, false},   {{0, 0, -150}, false},
                {{9, 0, -10}, true},    {{11, 0, -10}, false}, {{0, -11, -10}, false},
                {{0, 0, -0.05f}, false}};
  for (const Case& k : points) {
    EXPECT_EQ(f.ContainsPoint(k.p), k.inside) << k.p.x << "," << k.p.y << "," << k.p.z;
  }
  EXPECT_TRUE(f.IntersectsBox({-1, -1, -6}, {1, 1, -5}));
  EXPECT_TRUE(f.IntersectsBox({-50, -1, -6}, {-4, 1, -5}));  // straddles the left plane
  EXPECT_FALSE(f.IntersectsBox({-1, -1, 5}, {1, 1, 6}));     // behind
  EXPECT_FALSE(f.IntersectsBox({20, -1, -6}, {30, 1, -5}));  // off to the right
}

TEST(FrustumTest, ChunksFarFromTheWorldOriginThroughThePivot) {
  Camera c;
  c.position = {1.0e9 + 8.0, 40.0, 3.0e8 + 8.0};
  FloatingOrigin origin;
  // Puts the pivot at (1e9, 0, 3e8), leaving the camera at scene (8, 40, 8), where floats are
  // still precise.
  origin.Follow(c.position);
  const Frustum f = Frustum::FromMatrix(c.ViewProjection(origin));
  const ChunkPos here = ChunkOf(*VoxelAtWorld(c.position));
  EXPECT_TRUE(f.IntersectsChunk(here + ChunkPos{0, 0, -2}, origin));
  EXPECT_FALSE(f.IntersectsChunk(here + ChunkPos{0, 0, 3}, origin));
}

}  // namespace
}  // namespace voxel
