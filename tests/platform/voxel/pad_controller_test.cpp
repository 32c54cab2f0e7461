/*
 * Feeds gamepad states into PadMapper and checks the actions that come out. Sticks give movement
 * and angles scaled by the elapsed time, while buttons and triggers are compared with the state of
 * the previous Update, which the mapper remembers. Calls therefore depend on their order, and each
 * test starts with a new mapper.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/voxel/pad_controller.h"

namespace voxel {
namespace {

TEST(PadMapper, SticksWalkAndLookBeyondTheDeadZone) {
  PadMapper pad;
  PadState s;
  s.connected = true;
  s.leftX = 0.1f;  // inside the dead zone: nothing
  s.leftY = -1;    // pushed away: forward
  s.rightX = 1;
  s.rightY = 0.6f;
  PadActions a = pad.Update(s, 0.5);
  EXPECT_FLOAT_EQ(a.move.x, 0);
  EXPECT_FLOAT_EQ(a.move.y, 1);
  EXPECT_FLOAT_EQ(a.turnDegrees, -90) << "half a second at full right stick turns right";
  EXPECT_FLOAT_EQ(a.pitchDegrees, -0.5f * 90) << "down looks down";
  // Sensitivity 2 doubles both angles, and inversion flips pitch alone: -90 becomes -180, and -45
  // becomes 90.
  a = pad.Update(s, 0.5, 2, true);
  EXPECT_FLOAT_EQ(a.turnDegrees, -180);
  EXPECT_FLOAT_EQ(a.pitchDegrees, 90) << "inverted";
  s.rightX = std::nanf("");
  EXPECT_FLOAT_EQ(pad.Update(s, 0.5).turnDegrees, 0) << "a broken reading does nothing";
}

TEST(PadMapper, PressesCountOnceAndAnUnpluggedPadAsksForNothing) {
  PadMapper pad;
  PadState s;
  s.connected = true;
  s.rightTrigger = 0.9f;
  s.Set(PadButton::RightShoulder, true);
  s.Set(PadButton::Start, true);
  s.Set(PadButton::DpadUp, true);
  s.Set(PadButton::A, true);
  // With no earlier state, everything held now counts as a fresh press. A gives both confirm and
  // jump.
  PadActions a = pad.Update(s, 1.0 / 60);
  EXPECT_TRUE(a.hit);
  EXPECT_FALSE(a.use);
  EXPECT_EQ(a.select, 1);
  EXPECT_TRUE(a.pause);
  EXPECT_EQ(a.navigate, -1);
  EXPECT_TRUE(a.confirm);
  EXPECT_TRUE(a.jump);
  a = pad.Update(s, 1.0 / 60);  // all still held
  EXPECT_FALSE(a.hit || a.pause || a.confirm);
  EXPECT_EQ(a.select, 0);
  EXPECT_EQ(a.navigate, 0);
  EXPECT_TRUE(a.jump) << "jumping is held, not pressed";

  PadState gone;  // unplugged: nothing, and a pad plugged in with a trigger down presses it
  // A default state is not connected. It also clears the remembered buttons, so the trigger held
  // in s counts as pressed again on the next call.
  a = pad.Update(gone, 1.0 / 60);
  EXPECT_FALSE(a.jump);
  EXPECT_TRUE(pad.Update(s, 1.0 / 60).hit);
}

}  // namespace
}  // namespace voxel
