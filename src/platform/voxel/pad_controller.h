// Game controllers in play, whatever front end reads them: a front end fills a PadState each
// frame (SDL's game controllers on desktop, the Gamepad API in a browser) and the PadMapper
// turns it into the player's actions: the left stick walks, the right stick looks, the
// triggers hit and use, the shoulders select items, Start pauses, and over a popup the d-pad
// moves between its buttons, A presses one and B closes the popup.
#pragma once

#include <cstdint>

#include "platform/engine/math.h"

namespace voxel {

enum class PadButton : uint8_t {
  A,
  B,
  X,
  Y,
  Back,
  Start,
  LeftShoulder,
  RightShoulder,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  Count,
};

// One frame of one controller, in the standard layout. A front end that hears of presses as
// events sets a button pressed since the last frame as down, even when it is up again by now,
// so that a tap shorter than a frame still acts.
struct PadState {
  bool connected = false;
  float leftX = 0, leftY = 0;               // -1..1; y is positive down, as the sticks report it
  float rightX = 0, rightY = 0;             // -1..1
  float leftTrigger = 0, rightTrigger = 0;  // 0..1
  uint32_t buttons = 0;                     // bit per PadButton

  bool Down(PadButton b) const { return (buttons >> static_cast<uint32_t>(b)) & 1u; }
  void Set(PadButton b, bool down) {
    const uint32_t bit = 1u << static_cast<uint32_t>(b);
    buttons = down ? buttons | bit : buttons & ~bit;
  }
};

// What the controller asks for this frame. Presses are edges: true only in the frame the
// button or trigger went down.
struct PadActions {
  engine::Vec2 move;       // x right, y forward, each -1..1 (as Player::moveInput)
  float turnDegrees = 0;   // yaw change (positive turns left, as Player's yaw)
  float pitchDegrees = 0;  // pitch change (positive looks up)
  bool jump = false;       // held (A)
  bool sink = false;       // held (B): down in flight
  bool hit = false;        // right trigger pressed
  bool use = false;        // left trigger pressed
  int select = 0;          // -1 the previous item, +1 the next (shoulders)
  bool pause = false;      // Start pressed
  int navigate = 0;        // -1 the previous popup button, +1 the next (d-pad)
  bool confirm = false;    // A pressed
  bool back = false;       // B pressed
};

class PadMapper {
 public:
  static constexpr float kDeadZone = 0.2f;        // stick travel that does nothing
  static constexpr float kTurnPerSecond = 180;    // degrees at full right stick
  static constexpr float kTriggerPressed = 0.5f;  // a trigger counts as pressed beyond it

  // The actions of this frame, `seconds` long; `sensitivity` scales the look (1 the usual)
  // and `invertY` turns its vertical round. A disconnected pad asks for nothing.
  PadActions Update(const PadState& now, double seconds, float sensitivity = 1,
                    bool invertY = false);

 private:
  PadState last_;
};

}  // namespace voxel
