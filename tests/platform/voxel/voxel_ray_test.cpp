/*
 * Checks CastRay against a few voxels placed in an otherwise empty world. A hit reports the voxel,
 * the normal of the face the ray came in by, the cell in front of that face and the distance; a
 * miss is an empty result. The tests cover direction, reach, liquids, unusable directions and
 * large coordinates.
 */
#include <gtest/gtest.h>

#include "platform/voxel/voxel_ray.h"
#include "voxel_fixture.h"

namespace voxel {
namespace {

using test::Type;

TEST(VoxelRay, FindsTheFirstVoxelItsFaceAndTheCellInFront) {
  auto w = test::EmptyWorld();
  w->PlaceVoxel({5, 2, 3}, Type("stone"));
  w->PlaceVoxel({8, 2, 3}, Type("stone"));
  struct Case {
    engine::Vec3d origin;
    engine::Vec3 dir;
    VoxelPos voxel, normal;
    double distance;
  } cases[] = {
      {{0.5, 2.5, 3.5}, {1, 0, 0}, {5, 2, 3}, {-1, 0, 0}, 4.5},
      {{12.5, 2.5, 3.5}, {-2, 0, 0}, {8, 2, 3}, {1, 0, 0}, 3.5},
      {{5.5, 9.0, 3.5}, {0, -1, 0}, {5, 2, 3}, {0, 1, 0}, 6.0},
      {{5.5, 2.5, -1.0}, {0, 0, 1}, {5, 2, 3}, {0, 0, -1}, 4.0},
      {{2.5, 5.0, 3.5}, {1, -1, 0}, {5, 2, 3}, {-1, 0, 0}, std::sqrt(2.0) * 2.5},
  };
  // The second case has a direction of length 2 yet a distance of 3.5, from x = 12.5 to the face
  // at x = 9, so distances don't scale with the direction. The diagonal case covers 2.5 on two
  // axes, hence the root of 2.
  for (const Case& c : cases) {
    const auto hit = CastRay(w->chunks(), c.origin, c.dir);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->voxel, c.voxel);
    EXPECT_EQ(hit->normal, c.normal);
    EXPECT_EQ(hit->adjacent, c.voxel + c.normal);
    EXPECT_NEAR(hit->distance, c.distance, 1e-9);
    EXPECT_EQ(hit->value.type, Type("stone"));
  }
}

TEST(VoxelRay, PassesWaterUnlessAskedAndStopsAtItsReach) {
  auto w = test::EmptyWorld();
  w->PlaceVoxel({3, 0, 0}, Type("water"));
  w->PlaceVoxel({6, 0, 0}, Type("stone"));
  const engine::Vec3d o{0.5, 0.5, 0.5};
  EXPECT_EQ(CastRay(w->chunks(), o, {1, 0, 0})->voxel, (VoxelPos{6, 0, 0}));
  EXPECT_EQ(CastRay(w->chunks(), o, {1, 0, 0}, {.hitLiquids = true})->voxel, (VoxelPos{3, 0, 0}));
  // The stone's near face is 6 - 0.5 = 5.5 away, just out of a reach of 5.
  EXPECT_FALSE(CastRay(w->chunks(), o, {1, 0, 0}, {.maxDistance = 5.0}));
  EXPECT_FALSE(CastRay(w->chunks(), o, {0, 1, 0}));
  EXPECT_FALSE(CastRay(w->chunks(), o, {0, 0, 0}));
  EXPECT_FALSE(CastRay(w->chunks(), o, {std::nanf(""), 0, 0}));
}

TEST(VoxelRay, WorksFarFromTheOriginAndFromInsideAVoxel) {
  auto w = test::EmptyWorld();
  const VoxelPos far{1'000'000'000, 3, -700'000'000};
  w->PlaceVoxel(far, Type("stone"));
  // A float near 1e9 moves in steps of 64, so the offset of 9.75 survives because the origin is
  // held in doubles.
  const auto hit = CastRay(w->chunks(), {1e9 - 9.75, 3.5, -7e8 + 0.5}, {1, 0, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->voxel, far);
  EXPECT_NEAR(hit->distance, 9.75, 1e-9);
  const auto inside = CastRay(w->chunks(), {1e9 + 0.5, 3.5, -7e8 + 0.5}, {0, 1, 0});
  ASSERT_TRUE(inside);
  // A ray that starts inside a voxel crosses no face, so it has no normal to report.
  EXPECT_EQ(inside->normal, VoxelPos{});
  EXPECT_EQ(inside->distance, 0.0);
}

}  // namespace
}  // namespace voxel
