// The player's touch controls in the running voxel world, for a phone held either way: a
// virtual stick under the left thumb walks, a drag anywhere else looks, a short tap hits or
// breaks the aimed voxel, and two round buttons at the right use the selected item and jump;
// a third, above Jump, sinks while the player flies.
// Several fingers at once (walk and look). A touch that lands on the UI (item bar, HUD, a
// popup) is left to the UI, as is every touch while the player is not playing.
#pragma once

#include <array>
#include <cstdint>

#include "app/desktop/play_controls.h"
#include "app/desktop/ui_view.h"
#include "app/desktop/window.h"
#include "platform/engine/math.h"
#include "platform/engine/ui/rect_layout.h"

namespace desktop {

class TouchControls {
 public:
  // Where the controls sit on a screen, in pixels.
  struct Layout {
    engine::ScreenRect stickZone;  // a touch starting here walks
    engine::Vec2 stickHome;        // the stick's resting centre
    float stickRadius = 0;
    engine::Vec2 use, jump, sink;  // the buttons' centres; sink only in flight
    float buttonRadius = 0;
  };
  static Layout LayoutFor(const UiView& view);

  // One touch event. `overUi` says whether the UI has something under the touch. True when the
  // controls took it; the caller gives the others to the UI as a pointer.
  bool Handle(const InputEvent& e, const PlayControls::Scene& scene, PlayControls& play,
              bool playing, bool overUi, const UiView& view);
  // Once a frame after the keys' own update: the stick's walk and the jump button.
  void Update(const PlayControls::Scene& scene, bool playing);
  // Lets go of every finger (focus lost, the world gone).
  void Release();

  bool Shown() const { return used_; }  // a touch was seen: the controls are drawn
  // The stick's centre and the knob's offset from it (pixels); both at home when idle.
  engine::Vec2 StickCentre(const Layout& layout) const;
  engine::Vec2 KnobOffset() const;
  bool JumpHeld() const;
  bool UseHeld() const;
  bool SinkHeld() const;

 private:
  enum class Role : uint8_t { None, Ui, Stick, Look, Jump, Use, Sink };
  struct Finger {
    int id = 0;
    Role role = Role::None;
    engine::Vec2 start, at;
    float travel = 0;  // pixels moved in all
    double down = 0;   // the event's seconds
    uint64_t downFrame = 0;
  };
  Finger* Find(int id);
  bool Held(Role role) const;

  std::array<Finger, 10> fingers_{};
  float stickRadius_ = 1;
  uint64_t frames_ = 0;  // Update calls
  // Buttons touched since the last Update: a tap let go within one frame still acts.
  bool jumpTapped_ = false, sinkTapped_ = false;
  bool used_ = false;
};

}  // namespace desktop
