/*
 * Drives voxel placeholders, the objects standing in for damaged or loosened terrain voxels,
 * through healing, cracking, return to the terrain and bounds. The world tests start a ready
 * world, hit or loosen voxels inside rt().Input, then advance simulated time and inspect both the
 * placeholder and the terrain cell. A loosened voxel leaves its cell without content, so content
 * in the cell again is the sign that it has returned. The bounds test instead loads a small scene
 * holding just a placeholder and two child renderers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sample/model_renderer.h"
#include "sample/voxel_placeholder.h"
#include "sample_fixture.h"

namespace sample::test {
namespace {

constexpr voxel::VoxelPos kGrass{8, kGround - 1, 8};  // resistance 20, chunk (0, 0, 0)

class PlaceholderTest : public SampleFixture {
 protected:
  // Frames until the time has come (within one frame).
  void Until(double time) {
    // The tolerance absorbs rounding in the accumulated frame times, so a target already reached
    // does not cost an extra frame.
    while (rt().Time().time + 1e-9 < time)
      Frames(1);
  }
  // The loose voxel of the grass cell, its return left to the engine's request alone.
  VoxelPlaceholder* Loosen() {
    VoxelPlaceholder* p = nullptr;
    // Duration 0 sets no timed return: the voxel stays loose until a test calls CancelDynamic. The
    // cast gives null if the world made some other placeholder type.
    rt().Input([&] { p = dynamic_cast<VoxelPlaceholder*>(W().MakeLoose(kGrass, 0)); });
    // An ASSERT cannot be used in a function that returns a value, so callers must check the
    // pointer themselves before using it.
    EXPECT_TRUE(p) << "the world makes the game's placeholder from the template";
    return p;
  }
  bool Returned() { return At(kGrass).HasContent(); }
};

TEST_F(PlaceholderTest, HealsOnceAboutTwoPointOneSecondsAfterTheLastOfThreeHits) {
  StartReady({{"damageDuration", 2}});
  for (int hit = 0; hit < 3; ++hit) {
    // The hits fall at about 0, 0.5 and 1 second, close enough that each lands before the previous
    // one's healing is due.
    if (hit > 0) Seconds(0.5);
    rt().Input([&] { W().HitVoxel(kGrass, 5); });
  }
  const double lastHit = rt().Time().time;
  VoxelPlaceholder* p = PlaceholderAt(kGrass);
  ASSERT_TRUE(p);
  // Three hits of 5 from a resistance of 20 leave 5.
  EXPECT_EQ(p->resistancePointsLeft, 5);
  ASSERT_TRUE(p->damageIndicator);
  EXPECT_TRUE(p->damageIndicator->shown) << "the cracks show";
  EXPECT_EQ(p->damageIndicatorMaterial()->texture, "crack3");
  EXPECT_NEAR(p->recoveryTime, lastHit + 2, 1e-9);
  EXPECT_TRUE(p->IsCallPending("Recover"));

  // The first hit came about one second before the last, so its own healing would have run near
  // lastHit + 1.1. Damage still present here shows that later hits postponed it.
  Until(lastHit + 2.05);  // past the first hit's heal time, and the last hit's recoveryTime
  EXPECT_EQ(p->resistancePointsLeft, 5) << "every hit put healing off";
  EXPECT_TRUE(p->damageIndicator->shown);
  // Healing runs on a frame, so one frame of 1/60 second is allowed beyond the 2.1 seconds.
  Until(lastHit + 2.1 + 1.0 / 60);
  EXPECT_EQ(p->resistancePointsLeft, 20) << "full health again";
  EXPECT_FALSE(p->damageIndicator->shown);
  EXPECT_FALSE(p->crackVisible);
  EXPECT_FALSE(p->IsCallPending("Recover")) << "no second healing is due";
}

TEST_F(PlaceholderTest, EachPlaceholderCracksItsOwnCopyOfTheMaterial) {
  StartReady();
  const voxel::VoxelPos other{10, kGround - 1, 8};
  rt().Input([&] {
    // 19 of 20 leaves one point, so the voxel is heavily cracked but not destroyed.
    W().HitVoxel(kGrass, 19);
    W().HitVoxel(other, 5);
  });
  VoxelPlaceholder* a = PlaceholderAt(kGrass);
  VoxelPlaceholder* b = PlaceholderAt(other);
  ASSERT_TRUE(a && b);
  const std::shared_ptr<Material> shared = SharedMaterial("Cracks");
  EXPECT_NE(a->damageIndicatorMaterial(), b->damageIndicatorMaterial());
  EXPECT_NE(a->damageIndicatorMaterial(), shared);
  EXPECT_EQ(a->damageIndicator->sharedMaterial, a->damageIndicatorMaterial()) << "drawn with it";
  EXPECT_EQ(a->damageIndicatorMaterial()->texture, "crack4");
  EXPECT_EQ(b->damageIndicatorMaterial()->texture, "crack1");
  EXPECT_EQ(shared->texture, "") << "the shared material is left alone";
  EXPECT_EQ(a->damageIndicatorMaterial(), a->damageIndicatorMaterial()) << "made once";
}

TEST_F(PlaceholderTest, LooseVoxelReturnsWhenItsChunkIsFarOrOutOfView) {
  // The grass cell's chunk has its lowest corner at the origin; the camera looks along -z.
  struct Case {
    const char* what;
    engine::Vec3d eye;
    float yaw;
    bool returned;
  } cases[] = {
      {"exactly 100 units away", {0, 0, 100}, 0, true},
      {"near but looking away", {0, 0, 50}, 180, true},
      {"near and in view", {0, 0, 99.9}, 0, false},  // last: the world goes on below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartReady();
    PutEye(c.eye, c.yaw);
    VoxelPlaceholder* p = Loosen();
    ASSERT_TRUE(p);
    EXPECT_FALSE(Returned());
    rt().Input([&] { p->CancelDynamic(); });
    EXPECT_EQ(Returned(), c.returned) << "decided at the first check";
    Seconds(2.5);
    EXPECT_EQ(Returned(), c.returned) << "and kept while nothing changes";
  }
  // The near, visible one returns at the next check once the camera turns away.
  PutEye({0, 0, 99.9}, 180);
  Seconds(1.05);
  EXPECT_TRUE(Returned());
  Frames(1);
  EXPECT_EQ(W().PlaceholderCount(), 0u);
}

TEST_F(PlaceholderTest, LooseVoxelWithADurationIsConsideredWithinTheFollowingSecond) {
  StartReady();
  // The chunk is already far away, so only the duration can hold the voxel back.
  PutEye({0, 0, 200}, 0);
  const double start = rt().Time().time;
  rt().Input([&] { W().MakeLoose(kGrass, 1.0f); });
  Until(start + 1.0 - 1.0 / 60);
  EXPECT_FALSE(Returned());
  Until(start + 2.0 + 1.0 / 60);
  EXPECT_TRUE(Returned());
}

TEST_F(PlaceholderTest, CancelDynamicOnAnInactivePlaceholderLeavesTheVoxelLoose) {
  StartReady();
  PutEye({0, 0, 200}, 0);  // far: an active placeholder would return at once
  VoxelPlaceholder* p = Loosen();
  ASSERT_TRUE(p);
  p->Owner().SetActive(false);
  rt().Input([&] { p->CancelDynamic(); });
  Seconds(3);
  EXPECT_FALSE(Returned());
  EXPECT_TRUE(p->dynamic);
}

TEST_F(PlaceholderTest, BoundsComeFromTheFirstRendererElseFromItsOwnBox) {
  LoadScene(R"([{"name": "P", "position": [1, 2, 3],
                 "components": [{"type": "VoxelPlaceholder"}],
                 "children": [
                   {"name": "A", "position": [0.5, 0, 0], "scale": [2, 1, 1],
                    "components": [{"type": "ModelRenderer", "centre": [0, 1, 0],
                                    "size": [1, 2, 1]}]},
                   {"name": "B", "components": [{"type": "ModelRenderer"}]}]}])");
  auto* p = Find("P")->Get<VoxelPlaceholder>();
  // The renderer list is still empty, so the box is used, moved by the position: (0, 0.5, 0) + (1,
  // 2, 3) = (1, 2.5, 3).
  p->bounds = {{0, 0.5f, 0}, {1, 2, 1}};
  voxel::SceneBounds box = p->GetWorldSpaceBounds();
  EXPECT_EQ(box.centre, (engine::Vec3{1, 2.5f, 3})) << "no renderers: its own box, moved";
  EXPECT_EQ(box.size, (engine::Vec3{1, 2, 1}));
  EXPECT_EQ(p->modelMeshRenderer(), nullptr);

  auto* a = Find("P/A")->Get<ModelRenderer>();
  auto* b = Find("P/B")->Get<ModelRenderer>();
  p->modelMeshRenderers = {a, nullptr, b};
  box = p->GetWorldSpaceBounds();
  // A's offset and scale both count: the centre is (1 + 0.5, 2 + 1, 3) and the width 1 * 2 = 2. B
  // adds nothing to the box.
  EXPECT_EQ(box.centre, (engine::Vec3{1.5f, 3, 3}));
  EXPECT_EQ(box.size, (engine::Vec3{2, 2, 1}));
  EXPECT_EQ(p->modelMeshRenderer(), a);

  p->ToggleRenderers(false);  // the empty slot is skipped
  EXPECT_FALSE(a->shown);
  EXPECT_FALSE(b->shown);
  p->ToggleRenderers(true);
  EXPECT_TRUE(a->shown && b->shown);
}

}  // namespace
}  // namespace sample::test
