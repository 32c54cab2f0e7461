// A running voxel world (flat ground, the player at (8.5, 8, 8.5)) in an offscreen window, with
// a HUD that records the methods the front end calls by name and a popup container with one
// popup to open. Input is pushed through SDL, the backend this build uses.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/desktop/frontend.h"
#include "platform/voxel/world_runtime_fixture.h"

namespace desktop_test {

// The game's HUD as far as the front end knows it: methods registered by name.
class RecordingHud : public voxel::DefaultWorldUi {
 public:
  int pauses = 0, inventories = 0, refreshes = 0;
  void OnPause() { ++pauses; }
  void OnInventory() { ++inventories; }
  void LoadInventory() override { ++refreshes; }
};

class PlayFixture : public voxel::test::WorldFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads the world scene and frames until it is ready.
  void StartPlay(const nlohmann::json& worldFields = nlohmann::json::object());
  // The player stands at (x, ground, z) looking as told, without gravity unless asked.
  void Face(double x, double z, float yaw, float pitch, bool gravity = false);

  // Frames of play (player input) or of a script (none), 1/60 s each.
  void Play(int frames = 1);
  void Script(int frames = 1);

  static void Push(SDL_Event e);
  static void Key(SDL_Scancode code, bool down);
  static void Press(SDL_Scancode code) {
    Key(code, true);
    Key(code, false);
  }
  static void Motion(int dx, int dy);
  static void Button(int button, bool down, int x = 0, int y = 0);
  static void Click(int button, int x = 0, int y = 0) {
    Button(button, true, x, y);
    Button(button, false, x, y);
  }
  static void Wheel(int dy);
  // A touch event of finger `id` at (x, y) in window pixels: SDL_FINGERDOWN, MOTION or UP.
  static void Finger(Uint32 type, int id, float x, float y);
  static void Type(const char* text);

  RecordingHud& Hud() { return *hud_; }
  engine::Object& Popup() { return *Find("Popups/AnyPopup"); }
  bool Captured() { return frontend_->GetWindow().MouseCaptured(); }
  // Where a world position is on screen, in pixels (x right, y down).
  SDL_Point OnScreen(engine::Vec3d world);

  static constexpr int kWidth = 640, kHeight = 360;
  std::unique_ptr<desktop::Frontend> frontend_;
  RecordingHud* hud_ = nullptr;
};

}  // namespace desktop_test
