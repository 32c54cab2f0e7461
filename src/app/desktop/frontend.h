// The desktop front end: a window that shows the runtime's world and UI and turns the
// player's input into runtime calls. It holds no game state of its own.
#pragma once

#include <memory>
#include <string>

#include "app/desktop/font.h"
#include "app/desktop/frame_stats.h"
#include "app/desktop/screenshot.h"
#include "app/desktop/sprite_atlas.h"
#include "app/desktop/ui_builder.h"
#include "app/desktop/ui_drawer.h"
#include "app/desktop/ui_mesh.h"
#include "app/desktop/ui_view.h"
#include "app/desktop/window.h"
#include "app/desktop/world_renderer.h"

namespace engine {
class Runtime;
}

namespace desktop {

struct FrontendOptions {
  WindowOptions window;
  std::string contentRoot;     // holds atlas/ and fonts/
  std::string screenshotsDir;  // where F2 saves
};

class Frontend {
 public:
  // Opens the window and loads the atlas and the font. Null, with `error`, on failure.
  static std::unique_ptr<Frontend> Open(const FrontendOptions& options, std::string& error);
  ~Frontend();

  // Handles the window's pending events. With `playerInput` the mouse drives the UI, focus
  // and minimising reach the runtime, and keys move the camera; scripted runs pass false so
  // that they play the same with and without a window. False once the window was closed.
  bool HandleEvents(engine::Runtime& runtime, bool playerInput);
  // Draws the world (when one is shown) and the runtime's UI into the back buffer.
  void Render(engine::Runtime& runtime);
  void Present() { window_->Present(); }

  // One fixed step of a scripted run: events (no player input), the runtime's step, render,
  // present. False once the window was closed.
  bool ScriptedFrame(engine::Runtime& runtime, double step);
  // One frame of play: events with player input, the camera, the runtime's step, render, the
  // screenshot F2 asked for, present. False once the window was closed.
  bool InteractiveFrame(engine::Runtime& runtime, double seconds);
  // Plays in real time until the window closes; returns the exit code.
  int RunInteractive(engine::Runtime& runtime);

  // Renders the current state and writes it as a PNG; false with `error` on failure.
  bool Screenshot(engine::Runtime& runtime, const std::string& path, std::string& error);
  // Renders the current state and reads it back (tests).
  const Pixels& Capture(engine::Runtime& runtime);

  // Shows a world under the UI, seen through `camera`; null hides it. Both must outlive
  // their use here.
  void ShowWorld(const WorldMeshSource* world, FirstPersonCamera* camera);
  WorldRenderSettings& WorldSettings() { return worldSettings_; }

  Window& GetWindow() { return *window_; }
  const UiView& View() const { return view_; }
  FrameStats& Stats() { return stats_; }

 private:
  Frontend() = default;
  void SyncView(engine::Runtime& runtime);
  void PointerEvent(engine::Runtime& runtime, const InputEvent& e);
  void MoveCamera(double seconds);
  void SaveWantedScreenshot();  // after rendering, before presenting

  FrontendOptions options_;
  std::unique_ptr<Window> window_;
  std::optional<SpriteAtlas> atlas_;
  std::optional<Font> font_;
  std::unique_ptr<UiBuilder> builder_;
  UiDrawer drawer_;
  WorldRenderer worldRenderer_;
  WorldRenderSettings worldSettings_;
  const WorldMeshSource* world_ = nullptr;
  FirstPersonCamera* camera_ = nullptr;
  UiMesh mesh_;
  UiView view_;
  Pixels capture_;
  FrameStats stats_;
  bool screenshotWanted_ = false;
  bool windowFocus_ = true;  // as last passed on to the runtime
  bool minimised_ = false;
  bool looking_ = false;   // right button held: the mouse turns the camera
  uint32_t keysHeld_ = 0;  // bit per Key
};

}  // namespace desktop
