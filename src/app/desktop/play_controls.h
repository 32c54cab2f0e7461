// The player's controls in the running voxel world, turned into calls of the engine and of the
// runtime: mouse look (captured while playing), walking and jumping, hitting and the build
// action, the item digits and wheel, and the HUD's pause and inventory by their registered
// method names, so that no game header is needed. The console takes the keyboard while it is
// open. Only player input comes here: scripted runs never call it.
#pragma once

#include <cstdint>
#include <string>

#include "app/desktop/window.h"
#include "platform/engine/object.h"
#include "platform/engine/player_settings.h"
#include "platform/engine/tracked.h"
#include "platform/voxel/pad_controller.h"

namespace engine {
class Runtime;
}
namespace voxel {
class WorldControls;
}

namespace desktop {

class PlatformScreen;

// True when a popup is open: a direct child of the "Popups" root (the popup manager's
// container) has its own active flag set.
bool PopupOpen(engine::Runtime& runtime);
// Calls the registered parameterless method of the running world's in-world UI (the HUD) by
// name; false when there is no such UI or method.
bool CallHudMethod(engine::Runtime& runtime, std::string_view method);

class PlayControls {
 public:
  static constexpr float kDegreesPerPixel = 0.15f;
  static constexpr size_t kMaxLine = 200;  // bytes of a console line

  PlayControls() { line_.reserve(kMaxLine + 8); }

  // What the controls see of the frame around them.
  struct Scene {
    engine::Runtime& runtime;
    voxel::WorldControls* world;  // running and ready, else null
    bool adShowing;               // a full-screen ad has the screen
    PlatformScreen* platform;     // the game's side of the screen; null without one
  };
  // One event of play. True when the controls used it; the UI gets the pointer otherwise.
  bool Handle(const InputEvent& e, const Scene& scene, Window& window);
  // Once a frame before the step: walking and jumping from the held keys, and the mouse
  // captured exactly while playing.
  void Update(const Scene& scene, Window& window);
  // Forgets held keys (the window lost the focus).
  void Release() { held_ = actions_ = latched_ = 0; }
  // A click on the world while the cursor was set free: play on. False when nothing changed.
  bool Recapture(const Scene& scene);

  // Playing: the mouse looks and the keys walk (no popup, ad, console or free cursor).
  bool Playing(const Scene& scene) const;
  bool ConsoleOpen() const;
  // An action in the world: button 1 hits or breaks the aimed voxel, 3 uses the selected
  // item (place, throw, build). Needs scene.world.
  void Act(const Scene& scene, int button);
  // Turns the player's view by a motion of `dx`, `dy` pixels. Needs scene.world.
  void Look(const Scene& scene, float dx, float dy, float degreesPerPixel = kDegreesPerPixel);
  const std::string& Line() const { return line_; }  // being typed into the console
  bool DebugShown() const { return debug_; }
  // How many actions the player took in the world so far (each Act), for saving after edits.
  uint64_t Actions() const { return acted_; }

 private:
  bool OnKey(const InputEvent& e, const Scene& scene, Window& window);
  bool OnConsoleKey(const InputEvent& e, const Scene& scene, Window& window);
  void SelectRelative(engine::Runtime& runtime, voxel::WorldControls& world, int step);
  // The controller in play: walking and looking are added to the keys' and the mouse's.
  void PadInPlay(const Scene& scene, const voxel::PadActions& pad);
  // The controller over the top popup: the d-pad moves between its buttons (the pointer
  // follows, so the button shows it), A presses the one reached, B its close button.
  void PadOverPopup(const Scene& scene, const voxel::PadActions& pad);
  bool Held(desktop::Key k) const { return (held_ >> static_cast<uint32_t>(k)) & 1u; }
  bool Held(engine::KeyAction a) const { return (actions_ >> static_cast<uint32_t>(a)) & 1u; }

  uint32_t held_ = 0;     // bit per Key
  uint32_t actions_ = 0;  // bit per KeyAction whose bound key is held
  // Bit per KeyAction pressed since the last Update: a key tapped between two frames (down
  // and up in one poll) still acts once.
  uint32_t latched_ = 0;
  voxel::PadMapper pad_;
  engine::Ref<engine::Object> padFocus_;  // the popup button the d-pad reached
  uint64_t acted_ = 0;                    // Act calls
  std::string line_;
  bool debug_ = false;
  bool freeCursor_ = false;
  bool typing_ = false;  // a text field had the focus in the last Update  // Tab: the pointer is
                         // free for the HUD's buttons
};

}  // namespace desktop
