// The touch controls in a running world: the stick walks, a drag looks (both at once with two
// fingers), a tap breaks the aimed voxel, the buttons use and jump, and a popup takes the
// touches. The window is 640x360, at the least scale a unit may have (0.6): the stick rests at
// (90, 216), the jump button at (513, 245), the use button at (416, 263).
#include <gtest/gtest.h>

#include "desktop_test_support.h"
#include "play_fixture.h"

namespace desktop_test {
namespace {

using voxel::test::kGround;

class TouchControlsTest : public PlayFixture {};

constexpr float kStickX = 90, kStickY = 216;
constexpr float kLookX = 450, kLookY = 100;  // right of the stick, clear of the HUD

TEST_F(TouchControlsTest, TheStickWalksAndADragLooksAtTheSameTime) {
  StartPlay();
  Face(8.5, 8.5, 0, 0, true);
  Play(5);
  const engine::Vec3d start = W().player().position;
  Finger(SDL_FINGERDOWN, 1, kStickX, kStickY);
  Finger(SDL_FINGERMOTION, 1, kStickX, kStickY - 80);  // pushed past the rim: full speed ahead
  Finger(SDL_FINGERDOWN, 2, kLookX, kLookY);
  Finger(SDL_FINGERMOTION, 2, kLookX + 40, kLookY);
  Play(30);
  // A drag of 40 pixels at a scale of 0.6 is 66.7 layout units, 0.3 degrees each: turned right.
  EXPECT_FLOAT_EQ(W().player().yawDegrees, -20);
  EXPECT_LT(W().player().position.z, start.z - 1.5) << "the stick walks on while the other looks";
  Finger(SDL_FINGERUP, 1, kStickX, kStickY - 80);
  Finger(SDL_FINGERUP, 2, kLookX + 40, kLookY);
  Play(1);
  const engine::Vec3d stopped = W().player().position;
  Play(5);
  EXPECT_NEAR(W().player().position.z, stopped.z, 0.05) << "the stick let go stops the walk";
  EXPECT_FLOAT_EQ(W().player().yawDegrees, -20) << "a finger let go turns no further";
}

TEST_F(TouchControlsTest, ATapBreaksTheAimedVoxelAndTheButtonsUseAndJump) {
  StartPlay();
  Face(8.5, 8.5, 0, -45);  // looking down at the ground cell (8, 7, 6)
  ASSERT_TRUE(W().SelectItem(IndexOfItem("stone")));
  Finger(SDL_FINGERDOWN, 1, kLookX, kLookY);
  Finger(SDL_FINGERUP, 1, kLookX, kLookY);
  Play(1);
  EXPECT_FALSE(At(8, kGround - 1, 6).HasContent()) << "a tap breaks the aimed voxel";

  Face(8.5, 8.5, 90, -45);  // the cell (6, 7, 8)
  ASSERT_TRUE(W().SelectItem(IndexOfItem("plank")));
  Finger(SDL_FINGERDOWN, 3, 416, 263);
  Play(1);
  Finger(SDL_FINGERUP, 3, 416, 263);
  Play(1);
  EXPECT_EQ(TypeAt(6, kGround, 8), "plank") << "the use button places the selected voxel";

  W().player().gravity = true;
  Play(5);
  ASSERT_TRUE(W().player().onGround);
  Finger(SDL_FINGERDOWN, 4, 513, 245);
  Play(6);
  Finger(SDL_FINGERUP, 4, 513, 245);
  EXPECT_GT(W().player().position.y, kGround + 0.3) << "the jump button jumps";
}

// Taps shorter than a frame count; the sink button, above Jump at (513, 156), is there only in
// flight.
TEST_F(TouchControlsTest, ADoubleTapOfJumpFliesAndTheSinkButtonComesDown) {
  StartPlay();
  Face(8.5, 8.5, 0, 0, true);
  Play(5);
  ASSERT_TRUE(W().player().onGround);
  Finger(SDL_FINGERDOWN, 5, 513, 156);  // no sink button yet: a look
  Finger(SDL_FINGERUP, 5, 513, 156);
  Play(1);
  for (int tap = 0; tap < 2; ++tap) {
    Finger(SDL_FINGERDOWN, 4, 513, 245);
    Finger(SDL_FINGERUP, 4, 513, 245);
    Play(3);
  }
  ASSERT_TRUE(W().player().flying);
  Finger(SDL_FINGERDOWN, 4, 513, 245);
  Play(30);
  Finger(SDL_FINGERUP, 4, 513, 245);
  const double high = W().player().position.y;
  EXPECT_GT(high, kGround + 2);
  Finger(SDL_FINGERDOWN, 6, 513, 156);
  Play(10);
  Finger(SDL_FINGERUP, 6, 513, 156);
  Play(1);
  EXPECT_LT(W().player().position.y, high - 0.5) << "held, it sinks";
}

TEST_F(TouchControlsTest, AnOpenPopupTakesTheTouchesAndTheWorldIsLeftAlone) {
  StartPlay();
  Face(8.5, 8.5, 0, -45);
  Popup().SetActive(true);
  Play(1);
  Finger(SDL_FINGERDOWN, 1, kLookX, kLookY);
  Finger(SDL_FINGERMOTION, 1, kLookX + 40, kLookY);
  Finger(SDL_FINGERUP, 1, kLookX + 40, kLookY);
  Finger(SDL_FINGERDOWN, 2, kLookX, kLookY);
  Finger(SDL_FINGERUP, 2, kLookX, kLookY);
  Play(2);
  EXPECT_EQ(W().player().yawDegrees, 0);
  EXPECT_TRUE(At(8, kGround - 1, 6).HasContent());
}

}  // namespace
}  // namespace desktop_test
