/*
 * Turns a controller snapshot into one frame's actions: sticks and held buttons come from the
 * current snapshot alone, while presses compare it with the one kept from the previous call, so a
 * skipped frame can lose a press.
 */
#include "platform/voxel/pad_controller.h"

#include <cmath>

namespace voxel {
namespace {

// The stick's travel beyond the dead zone, rescaled so the edge of the zone is 0.
float Stick(float v) {
  const float a = std::fabs(v);
  if (!std::isfinite(v) || a <= PadMapper::kDeadZone) return 0;
  // With a dead zone of 0.2, a travel of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5.
  const float scaled = std::fmin(1.f, (a - PadMapper::kDeadZone) / (1 - PadMapper::kDeadZone));
  return v < 0 ? -scaled : scaled;
}

bool Trigger(float v) {
  return std::isfinite(v) && v > PadMapper::kTriggerPressed;
}

}  // namespace

PadActions PadMapper::Update(const PadState& now, double seconds, float sensitivity, bool invertY) {
  PadActions a;
  if (!now.connected) {
    // With the old state cleared, a button already down at reconnection counts as newly pressed.
    last_ = {};
    return a;
  }
  auto pressed = [&](PadButton b) { return now.Down(b) && !last_.Down(b); };
  a.move = {Stick(now.leftX), -Stick(now.leftY)};
  const float turn = kTurnPerSecond * sensitivity * static_cast<float>(seconds);
  a.turnDegrees = -Stick(now.rightX) * turn;
  a.pitchDegrees = -Stick(now.rightY) * turn * (invertY ? -1.f : 1.f);
  a.jump = now.Down(PadButton::A);
  a.sink = now.Down(PadButton::B);
  a.hit = Trigger(now.rightTrigger) && !Trigger(last_.rightTrigger);
  a.use = Trigger(now.leftTrigger) && !Trigger(last_.leftTrigger);
  a.select =
      (pressed(PadButton::RightShoulder) ? 1 : 0) - (pressed(PadButton::LeftShoulder) ? 1 : 0);
  a.pause = pressed(PadButton::Start);
  // Down and right together still move one step; down with up gives 0.
  a.navigate = (pressed(PadButton::DpadDown) || pressed(PadButton::DpadRight) ? 1 : 0) -
               (pressed(PadButton::DpadUp) || pressed(PadButton::DpadLeft) ? 1 : 0);
  a.confirm = pressed(PadButton::A);
  a.back = pressed(PadButton::B);
  // Stored last, because the edge tests above need the previous frame.
  last_ = now;
  return a;
}

}  // namespace voxel
