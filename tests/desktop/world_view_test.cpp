// The running world as the front end draws it: from the player's eyes under the sky, with what
// moves in it, the overlays on damaged voxels, particles and the placement preview. Checked by
// pixels against the same view without the thing under test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/desktop/day_light.h"
#include "common/run_game.h"
#include "desktop_test_support.h"
#include "platform/engine/runtime.h"
#include "platform/voxel/nav_agent.h"
#include "platform/voxel/rigid_body.h"
#include "play_fixture.h"

namespace desktop_test {
namespace {

using voxel::test::kGround;

class WorldViewTest : public PlayFixture {
 protected:
  // The frame as drawn now (the state after the last step).
  desktop::Pixels Frame() { return frontend_->Capture(rt()); }
  Rgb Around(const desktop::Pixels& p, SDL_Point at, int half = 3) {
    return Mean(p, at.x - half, at.y - half, 2 * half, 2 * half);
  }
  static double Brightness(Rgb c) { return (c.r + c.g + c.b) / 3; }
  // Pixels of a square around `at` where two frames differ by more than `tolerance`.
  static int Changed(const desktop::Pixels& a, const desktop::Pixels& b, SDL_Point at, int half,
                     int tolerance = 24) {
    int n = 0;
    for (int y = std::max(at.y - half, 0); y < std::min(at.y + half, a.height); ++y)
      for (int x = std::max(at.x - half, 0); x < std::min(at.x + half, a.width); ++x)
        for (int c = 0; c < 3; ++c)
          if (std::abs(a.At(x, y)[c] - b.At(x, y)[c]) > tolerance) {
            ++n;
            break;
          }
    return n;
  }
};

TEST_F(WorldViewTest, TheWorldIsSeenFromThePlayersEyesUnderTheSky) {
  StartPlay();
  Face(8.5, 8.5, 0, 0);
  desktop::Pixels p = Frame();
  KeepForViewing(p, "world_view_level");
  // The day's sky, somewhere between its horizon's colour and its zenith's.
  const desktop::DayLight noon = desktop::DayLightAt(12);
  const Rgb sky = Mean(p, 0, 0, kWidth, kHeight / 4);
  const Rgb horizon{noon.sky.r * 255, noon.sky.g * 255, noon.sky.b * 255},
      zenith{noon.zenith.r * 255, noon.zenith.g * 255, noon.zenith.b * 255};
  EXPECT_LT(Distance(sky, horizon) + Distance(sky, zenith), Distance(horizon, zenith) + 12)
      << "the upper part is sky";
  const Rgb ground = Mean(p, 0, kHeight * 3 / 4, kWidth, kHeight / 4);
  EXPECT_GT(Distance(ground, sky), 60) << "the lower part is the ground";
  // Beyond the start area the chunks stream in as the machine allows: a busy one takes longer.
  for (int i = 0; i < 600 && frontend_->GetWorldRenderer().DrawnChunks() <= 4; ++i) {
    Script(1);
    Frame();
  }
  EXPECT_GT(frontend_->GetWorldRenderer().DrawnChunks(), 4u);

  // The renderer looks where the engine's camera looks, whichever way the player turns.
  const float views[][2] = {{0, 0}, {90, 0}, {-135, 30}, {45, -60}, {200, 10}};
  for (const auto& v : views) {
    Face(8.5, 8.5, v[0], v[1]);
    Frame();
    const engine::Vec3 want = W().camera().Forward(),
                       got = frontend_->WorldView().Camera().Forward();
    EXPECT_LT((want - got).Length(), 1e-4f) << "yaw " << v[0] << " pitch " << v[1];
    const engine::Vec3d eye = frontend_->WorldView().Camera().position;
    EXPECT_EQ(eye, W().player().Eye());
  }
}

// A save's picture taken where the ground is not meshed yet (a world just made, the player
// just arrived) waits for it rather than showing plain sky, and is dropped with its world.
TEST_F(WorldViewTest, ASavesPictureWaitsForTheGroundAroundThePlayer) {
  StartPlay();
  testing_support::TempDir dir;
  const std::string path = dir.path + "/far.png";
  Face(4000.5, 4000.5, 0, -20);  // nothing generated there yet
  {
    std::ofstream old(path);
    old << "a picture of another moment";
  }
  ASSERT_TRUE(frontend_->WorldPicture(rt(), path));
  EXPECT_FALSE(std::filesystem::exists(path)) << "no picture of the sky, nor the old one";
  for (int i = 0; i < 900 && !std::filesystem::exists(path); ++i)
    Script(1);
  ASSERT_TRUE(std::filesystem::exists(path)) << "taken once the ground was there";
  const desktop::Pixels p = ReadPng(path);
  ASSERT_GT(p.height, 0);
  const desktop::DayLight noon = desktop::DayLightAt(12);
  const Rgb horizon{noon.sky.r * 255, noon.sky.g * 255, noon.sky.b * 255};
  EXPECT_GT(Distance(Mean(p, 0, p.height * 3 / 4, p.width, p.height / 4), horizon), 60)
      << "the ground at the bottom";

  // A picture that waits when the world ends is never written. Asked for in the same frame as
  // the move, before any ground there can have been made (a quiet machine makes it in one).
  const std::string gone = dir.path + "/gone.png";
  W().player().Teleport({-4000.5, double(kGround), -4000.5});
  W().player().Look(0, -20);
  ASSERT_TRUE(frontend_->WorldPicture(rt(), gone));
  ASSERT_FALSE(std::filesystem::exists(gone)) << "it waits for the ground";
  LoadScene(R"([{"name": "Empty"}])");
  Script(30);
  EXPECT_FALSE(std::filesystem::exists(gone));
}

TEST_F(WorldViewTest, FoesThrownItemsAndTheProbesMarkerAreDrawnWhereTheyAre) {
  StartPlay();
  Face(8.5, 8.5, 0, 0);
  const desktop::Pixels empty = Frame();

  // A thrown item: a sphere body in front of the eyes.
  engine::Object* ball = rt().CreateObject("Ball");
  voxel::RigidBody* body = ball->Add<voxel::RigidBody>();
  body->shape = voxel::BodyShape::Sphere;
  body->radius = 0.4f;
  body->useGravity = false;
  const engine::Vec3d ballAt{7.5, kGround + 1.6, 5.5};
  ball->transform.localPosition = W().ToScene(ballAt);
  // A foe: an object walking with a navigation agent, drawn as a dark cylinder.
  engine::Object* foe = rt().CreateObject("Enemy 1");
  foe->Add<voxel::NavAgent>();
  const engine::Vec3d foeAt{9.8, kGround + 1.0, 4.5};
  foe->transform.localPosition = W().ToScene(foeAt);
  // A loose voxel, lifted into the air: a cube in the voxel's colour.
  voxel::Placeholder* loose = W().MakeLoose({7, kGround - 1, 3}, 0);
  ASSERT_TRUE(loose);
  ASSERT_TRUE(loose->rb);
  loose->rb->useGravity = false;
  const engine::Vec3d looseAt{7.5, kGround + 2.2, 3.5};
  loose->Owner().transform.localPosition = W().ToScene(looseAt);
  // The probe's marker: a small cube named "DEBUG".
  engine::Object* probe = rt().CreateObject("DEBUG");
  const engine::Vec3d probeAt{8.5, kGround + 1.2, 6.0};
  probe->transform.localPosition = W().ToScene(probeAt);
  probe->transform.localScale = {0.3f, 0.3f, 0.3f};
  Script(1);
  desktop::Pixels p = Frame();
  KeepForViewing(p, "world_view_things");

  const Rgb b = Around(p, OnScreen(ballAt));
  EXPECT_GT(Distance(b, Around(empty, OnScreen(ballAt))), 40) << "no ball";
  EXPECT_TRUE(b.g > b.r && b.g > b.b) << "a thrown item is olive";
  const Rgb f = Around(p, OnScreen(foeAt));
  EXPECT_LT(Brightness(f), 40) << "a foe is a black cylinder";
  const SDL_Point head = OnScreen({foeAt.x, foeAt.y + 0.8, foeAt.z});
  EXPECT_LT(Brightness(Around(p, head, 1)), 40) << "two voxels tall";
  const SDL_Point above = OnScreen({foeAt.x, foeAt.y + 1.3, foeAt.z});
  EXPECT_GT(Brightness(Around(p, above, 1)), 120) << "and no taller";
  const Rgb l = Around(p, OnScreen(looseAt));
  EXPECT_TRUE(l.g > l.r + 20 && l.g > l.b + 20) << "the loose voxel is the grass's green";
  const Rgb m = Around(p, OnScreen(probeAt), 1);
  EXPECT_TRUE(m.r > 150 && m.g > 130 && m.r > m.b + 60) << "the marker is a yellow cube";

  // Gone from the world, gone from the picture.
  rt().Destroy(ball);
  rt().Destroy(foe);
  rt().Destroy(probe);
  Script(1);
  p = Frame();
  EXPECT_LT(Distance(Around(p, OnScreen(ballAt)), Around(empty, OnScreen(ballAt))), 4);
  EXPECT_LT(Distance(Around(p, OnScreen(foeAt)), Around(empty, OnScreen(foeAt))), 4);
}

TEST_F(WorldViewTest, CracksParticlesAndThePreviewShowOverTheVoxels) {
  StartPlay({{"damageDuration", 1.0}});
  Face(8.5, 8.5, 0, -45);  // the ground cell (8, 7, 6) in the middle of the view
  const voxel::VoxelPos cell{8, kGround - 1, 6};
  const SDL_Point middle = OnScreen({8.5, double(kGround), 6.5});
  const Rgb plain = Around(Frame(), middle, 20);

  rt().Input([&] { W().HitVoxel(cell, 15); });
  Script(1);
  desktop::Pixels p = Frame();
  KeepForViewing(p, "world_view_cracks");
  EXPECT_LT(Brightness(Around(p, middle, 20)), Brightness(plain) - 8) << "no dark cracks";
  Script(90);  // the voxel heals after a second without hits
  EXPECT_LT(Distance(Around(Frame(), middle, 20), plain), 2) << "the cracks stay after healing";

  // A broken voxel throws chips that fall and are gone after a second or so.
  const voxel::VoxelPos broken{9, kGround - 1, 5};
  const SDL_Point chips = OnScreen({9.5, kGround + 0.3, 5.5});
  rt().Input([&] { W().DestroyVoxel(broken); });
  Script(4);
  ASSERT_EQ(frontend_->Effects().Bursts().size(), 1u);
  p = Frame();
  KeepForViewing(p, "world_view_particles");
  Script(90);
  EXPECT_TRUE(frontend_->Effects().Bursts().empty());
  const desktop::Pixels after = Frame();
  EXPECT_GT(Changed(p, after, chips, 60), 40) << "no chips over the hole";

  // A model item's first use shows its cells where it would go, see-through.
  ASSERT_TRUE(W().SelectItem(IndexOfItem("Post")));
  const Rgb before = Around(Frame(), middle, 6);
  rt().Input([&] { W().Build(); });
  Script(1);
  ASSERT_TRUE(W().Preview());
  p = Frame();
  KeepForViewing(p, "world_view_preview");
  const Rgb ghost = Around(p, OnScreen({8.5, kGround + 0.5, 6.5}), 6);
  EXPECT_GT(Distance(ghost, before), 12) << "no preview over the anchor";
  EXPECT_GT(ghost.r, before.r) << "the post is made of planks, warmer than the grass";
}

TEST_F(WorldViewTest, ATorchStandsWhereItWasSetWithItsFlameOnTop) {
  StartPlay();
  Face(8.5, 8.5, 0, -30);
  const SDL_Point stick = OnScreen({8.5, kGround + 0.3, 6.5});
  const SDL_Point flame = OnScreen({8.5, kGround + 0.68, 6.5});
  const desktop::Pixels before = Frame();
  rt().Input([&] {
    W().PlaceVoxel(voxel::VoxelCentre({8, kGround, 6}), *W().catalogue().IdOf("torch"),
                   voxel::Color32::White(), false);
  });
  Script(2);
  const desktop::Pixels p = Frame();
  KeepForViewing(p, "world_view_torch");
  EXPECT_GT(Changed(before, p, stick, 3), 10) << "no stick";
  const Rgb f = Around(p, flame, 2);
  EXPECT_GT(f.r, 150) << "no flame";
  EXPECT_GT(f.r, f.b + 80);
}

}  // namespace
}  // namespace desktop_test
