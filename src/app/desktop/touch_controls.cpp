#include "app/desktop/touch_controls.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/voxel/world_view.h"

namespace desktop {
namespace {

using K = InputEvent::Kind;

// A touch that moved less than this (layout units) and was let go sooner is a tap; so is one
// let go within two frames of landing, however long those took (a slow device or browser).
constexpr float kTapTravel = 14;
constexpr double kTapSeconds = 0.35;
constexpr uint64_t kTapFrames = 2;
// A drag looks by this many degrees per layout unit, whatever the screen's density.
constexpr float kLookDegreesPerUnit = 0.3f;

float Distance(engine::Vec2 a, engine::Vec2 b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

TouchControls::Layout TouchControls::LayoutFor(const UiView& view) {
  const float s = view.scale, w = view.pixelWidth, h = view.pixelHeight;
  Layout l;
  // The thumbs' reach is about the same on any phone: sized in layout units, which follow the
  // shorter side of the screen.
  l.stickRadius = 110 * s;
  l.buttonRadius = 62 * s;
  // Above the item bar and its item's name (some 115 units at the bottom), and the buttons left
  // of the HUD's column at the right. A stick touch may start anywhere in the left part below
  // the balances.
  constexpr float kAboveItemBar = 130, kHudColumn = 150;
  l.stickZone = {0, h * 0.3f, w * 0.45f, h * 0.7f - kAboveItemBar * s};
  l.stickHome = {40 * s + l.stickRadius, h - kAboveItemBar * s - l.stickRadius};
  l.jump = {w - kHudColumn * s - l.buttonRadius, h - kAboveItemBar * s - l.buttonRadius};
  l.use = {l.jump.x - 2.6f * l.buttonRadius, l.jump.y + 0.5f * l.buttonRadius};
  l.sink = {l.jump.x, l.jump.y - 2.4f * l.buttonRadius};
  return l;
}

TouchControls::Finger* TouchControls::Find(int id) {
  for (Finger& f : fingers_)
    if (f.role != Role::None && f.id == id) return &f;
  return nullptr;
}

bool TouchControls::Held(Role role) const {
  return std::any_of(fingers_.begin(), fingers_.end(),
                     [role](const Finger& f) { return f.role == role; });
}

bool TouchControls::JumpHeld() const {
  return Held(Role::Jump);
}

bool TouchControls::UseHeld() const {
  return Held(Role::Use);
}

bool TouchControls::SinkHeld() const {
  return Held(Role::Sink);
}

void TouchControls::Release() {
  for (Finger& f : fingers_)
    f.role = Role::None;
}

engine::Vec2 TouchControls::StickCentre(const Layout& layout) const {
  for (const Finger& f : fingers_)
    if (f.role == Role::Stick) return f.start;
  return layout.stickHome;
}

engine::Vec2 TouchControls::KnobOffset() const {
  for (const Finger& f : fingers_) {
    if (f.role != Role::Stick) continue;
    engine::Vec2 d = f.at - f.start;
    const float len = std::hypot(d.x, d.y);
    return len > stickRadius_ ? d * (stickRadius_ / len) : d;
  }
  return {};
}

bool TouchControls::Handle(const InputEvent& e, const PlayControls::Scene& scene,
                           PlayControls& play, bool playing, bool overUi, const UiView& view) {
  const engine::Vec2 at{e.x, e.y};
  if (e.kind == K::TouchDown) {
    used_ = true;
    Finger* f = Find(e.finger);
    for (size_t i = 0; !f && i < fingers_.size(); ++i)
      if (fingers_[i].role == Role::None) f = &fingers_[i];
    if (!f) return true;  // more fingers than anyone has
    const Layout layout = LayoutFor(view);
    stickRadius_ = layout.stickRadius;
    *f = {e.finger, Role::Ui, at, at, 0, e.seconds, frames_};
    if (!playing || overUi) return false;
    const bool flying = scene.world && scene.world->player().flying;
    if (Distance(at, layout.jump) <= layout.buttonRadius) {
      f->role = Role::Jump;
      jumpTapped_ = true;
    } else if (flying && Distance(at, layout.sink) <= layout.buttonRadius) {
      f->role = Role::Sink;
      sinkTapped_ = true;
    } else if (Distance(at, layout.use) <= layout.buttonRadius) {
      f->role = Role::Use;
      play.Act(scene, 3);
    } else if (layout.stickZone.Contains(at) ||
               Distance(at, layout.stickHome) <= layout.stickRadius) {
      f->role = Role::Stick;
    } else {
      f->role = Role::Look;
    }
    return true;
  }
  Finger* f = Find(e.finger);
  if (!f) return false;
  const Role role = f->role;
  f->travel += Distance(at, f->at);
  const engine::Vec2 moved = at - f->at;
  f->at = at;
  if (e.kind == K::TouchUp) f->role = Role::None;
  if (role == Role::Ui) return false;
  if (!playing || !scene.world) return true;  // a popup opened under the finger: it is spent
  if (role == Role::Look && e.kind == K::TouchMove) {
    play.Look(scene, moved.x, moved.y, kLookDegreesPerUnit / view.scale);
  }
  if (role == Role::Look && e.kind == K::TouchUp && f->travel < kTapTravel * view.scale &&
      (e.seconds - f->down < kTapSeconds || frames_ - f->downFrame <= kTapFrames)) {
    play.Act(scene, 1);
  }
  return true;
}

void TouchControls::Update(const PlayControls::Scene& scene, bool playing) {
  ++frames_;
  const bool jumpTapped = std::exchange(jumpTapped_, false);
  const bool sinkTapped = std::exchange(sinkTapped_, false);
  if (!scene.world || !playing || !used_) return;
  voxel::Player& player = scene.world->player();
  const engine::Vec2 knob = KnobOffset();
  if (Held(Role::Stick)) {
    // Screen up is forward; a little dead zone keeps a resting thumb still.
    engine::Vec2 walk{knob.x / stickRadius_, -knob.y / stickRadius_};
    if (std::hypot(walk.x, walk.y) < 0.12f) walk = {};
    player.moveInput = walk;
  }
  if (JumpHeld() || jumpTapped) player.jump = true;
  if (SinkHeld() || sinkTapped) player.sink = true;
}

}  // namespace desktop
