// The desktop front end: a window that shows the runtime's world and UI and turns the
// player's input into runtime calls. It holds no game state of its own.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/desktop/compositor.h"
#include "app/desktop/effect_tracker.h"
#include "app/desktop/font.h"
#include "app/desktop/frame_stats.h"
#include "app/desktop/overlays.h"
#include "app/desktop/platform_screen.h"
#include "app/desktop/play_controls.h"
#include "app/desktop/render_scale.h"
#include "app/desktop/screenshot.h"
#include "app/desktop/shape_renderer.h"
#include "app/desktop/sky_renderer.h"
#include "app/desktop/sprite_atlas.h"
#include "app/desktop/touch_controls.h"
#include "app/desktop/ui_builder.h"
#include "app/desktop/ui_drawer.h"
#include "app/desktop/ui_mesh.h"
#include "app/desktop/ui_view.h"
#include "app/desktop/window.h"
#include "app/desktop/world_renderer.h"
#include "app/desktop/world_view.h"
#include "app/frame_verbs.h"
#include "platform/services/ad_screen.h"

namespace engine {
class Runtime;
}

namespace desktop {

struct FrontendOptions {
  WindowOptions window;
  std::string contentRoot;     // holds atlas/, fonts/ and tiles/
  std::string screenshotsDir;  // where F2 saves
};

class Frontend final : public FrameVerbs {
 public:
  // Opens the window and loads the atlas and the font. Null, with `error`, on failure.
  static std::unique_ptr<Frontend> Open(const FrontendOptions& options, std::string& error);
  ~Frontend();

  // The frame loop's verbs (app/frame_loop.h).
  // Handles the window's pending events. With `playerInput` the mouse drives the UI and the
  // world, focus and minimising reach the runtime, and keys play; scripted runs pass false so
  // that they play the same with and without a window. False once the window was closed.
  bool HandleEvents(engine::Runtime& runtime, bool playerInput) override;
  // In play: the shown world's camera flies, or the player's controls update.
  void UpdateControls(engine::Runtime& runtime, double seconds) override;
  void AfterStep(engine::Runtime& runtime) override;  // the effects tracker sees the frame
  // Draws the world (the running voxel world, or the one ShowWorld gave), the runtime's UI
  // and the overlays (ads, toast, console line, debug text) into the back buffer.
  void Render(engine::Runtime& runtime) override;
  // Saves the screenshot F2 asked for, presents, and without vsync waits until the frame is
  // drawn (offscreen presenting returns before), so frames and their timings stay whole.
  void Present() override;
  bool PacedByDisplay() const override { return window_->VsyncActive(); }
  void FrameTimed(double frameMs, double steppedMs) override;

  // Renders the current state and writes it as a PNG; false with `error` on failure.
  bool Screenshot(engine::Runtime& runtime, const std::string& path, std::string& error);
  // Draws the running world alone (no UI, no overlays) and writes it, shrunk to the size of a
  // save's picture (voxel::kPictureWidth by voxel::kPictureHeight), as a PNG: the picture of a
  // save. While the chunks around the player are not yet meshed (a world just made) the file
  // is removed and the picture waits for them, taken after a frame's step (at most 15 s
  // later; never once another world runs). False when no world is shown or the file cannot
  // be written.
  bool WorldPicture(engine::Runtime& runtime, const std::string& path);
  // Takes the picture that waits, once the ground around the player is drawn.
  void TakeWaitingPicture(engine::Runtime& runtime);
  // Renders the current state and reads it back (tests).
  const Pixels& Capture(engine::Runtime& runtime);

  // Shows this world instead of the running voxel world, seen through `camera`, which the
  // keys then fly (W A S D, Q and E, Shift; the right button looks); null goes back to the
  // running world. Both must outlive their use here.
  void ShowWorld(const WorldMeshSource* world, FirstPersonCamera* camera);
  WorldRenderSettings& WorldSettings() { return worldSettings_; }
  // The ads and reminders to show; null shows none. It must outlive its use here.
  void SetPlatform(PlatformScreen* platform) { platform_ = platform; }
  // Takes the particle bursts and toasts from a tracker the caller feeds every frame (so it
  // sees the frames this front end does not draw); null goes back to the front end's own.
  void UseEffects(EffectTracker* effects) { effects_ = effects ? effects : &ownEffects_; }

  Window& GetWindow() { return *window_; }
  const UiView& View() const { return view_; }
  FrameStats& Stats() { return stats_; }
  const PlayControls& Controls() const { return controls_; }
  const TouchControls& Touch() const { return touch_; }
  const WorldRenderer& GetWorldRenderer() const { return worldRenderer_; }
  const VoxelWorldView& WorldView() const { return worldView_; }
  const EffectTracker& Effects() const { return *effects_; }
  const OverlayPainter& Overlays() const { return *overlays_; }
  const Compositor& Composition() const { return compositor_; }
  // The share of the window's pixels the world is drawn at: below one while the dynamic
  // resolution (a setting; the page's `?scale=` holds it) finds frames too slow.
  float RenderScaleNow() const { return renderScale_.Scale(); }

 private:
  Frontend() = default;
  void SyncView(engine::Runtime& runtime);
  PlayControls::Scene ControlScene(engine::Runtime& runtime);
  void PointerEvent(engine::Runtime& runtime, const InputEvent& e);
  void TouchEvent(engine::Runtime& runtime, const InputEvent& e);
  bool AdPointer(const InputEvent& e);  // true when the ads took the event
  void MoveCamera(double seconds);
  // Draws the world that Prepare readied (the running world's with its shapes) into the
  // framebuffer bound; the chunks that may show in `area` alone when there is one.
  void DrawPreparedWorld(const PixelRect* area = nullptr);
  void StepRenderScale();
  void PaintOverlays(engine::Runtime& runtime);
  void PaintDebug();
  void SaveWantedScreenshot();  // after rendering, before presenting
  bool DrawPicture(engine::Runtime& runtime, const std::string& path);  // as WorldPicture
  // Draws the icons named "model/TEMPLATE", "voxel/TYPE" and "shape/TEMPLATE" of the shown
  // world's items from their models, voxel types and shapes into the atlas, once each.
  void AddItemIcons(engine::Runtime& runtime);

  FrontendOptions options_;
  std::unique_ptr<Window> window_;
  std::optional<SpriteAtlas> atlas_;
  std::optional<Font> font_;
  std::optional<TileSet> tiles_;
  std::set<std::string, std::less<>> iconsFailed_;  // item icons that could not be drawn
  std::unique_ptr<UiBuilder> builder_;
  std::unique_ptr<UiPainter> painter_;  // for the overlays
  std::optional<OverlayPainter> overlays_;
  UiDrawer drawer_;
  WorldRenderer worldRenderer_;
  Compositor compositor_;
  RenderScale renderScale_;
  bool scaleFixed_ = false;                          // the page's address holds it
  std::function<void(const PixelRect*)> drawWorld_;  // DrawPreparedWorld, for the compositor
  ShapeRenderer shapeRenderer_;
  SkyRenderer skyRenderer_;
  WorldRenderSettings worldSettings_;
  VoxelWorldView worldView_;
  ShapeBatch solidShapes_, blendedShapes_;
  ShapeBatch lastSolid_, lastBlended_;  // the last frame's, to see where things moved
  uint64_t lastSceneKey_ = 0;
  bool showingRunningWorld_ = false;
  bool shapesShown_ = false;  // the prepared world is the running one, with its shapes
  const WorldMeshSource* world_ = nullptr;
  FirstPersonCamera* camera_ = nullptr;
  EffectTracker ownEffects_;
  EffectTracker* effects_ = &ownEffects_;
  PlatformScreen* platform_ = nullptr;
  services::AdScreenState ads_;  // as read for the last Render
  bool adPlaying_ = false;       // a video or interstitial was under way at the last Render
  PlayControls controls_;
  TouchControls touch_;
  UiMesh mesh_;
  UiView view_;
  Pixels capture_;
  FrameStats stats_;
  double lastFrameMs_ = 0, lastCpuMs_ = 0;
  std::string debugLines_;  // the game's, for the debug text
  bool screenshotWanted_ = false;
  struct WaitingPicture {
    std::string path;
    std::weak_ptr<char> world;  // the life of the world it is of
    double since = 0;           // unscaled seconds
  };
  std::optional<WaitingPicture> waitingPicture_;
  bool windowFocus_ = true;  // as last passed on to the runtime
  bool minimised_ = false;
  bool looking_ = false;   // ShowWorld's camera: right button held, the mouse turns it
  uint32_t keysHeld_ = 0;  // ShowWorld's camera: bit per Key
};

}  // namespace desktop
