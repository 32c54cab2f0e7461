/*
 * Runs the windowed side of a frame: it hands input to the game, draws the world with the UI and
 * overlays on top, and takes screenshots and save pictures. Input is offered to the ads first,
 * then to the camera or play controls, and what they leave goes to the UI. Render prepares the
 * world, builds the UI mesh and lets the compositor put them together, calling back into
 * DrawPreparedWorld for the world's part. The world is either the one set by ShowWorld, with its
 * own camera, or the running game's, and many methods branch on world_ for that. Effects must be
 * supplied before the first step or render.
 */
#include "app/desktop/frontend.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "app/desktop/model_icon.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/player_settings.h"
#include "platform/engine/runtime.h"
#include "platform/engine/ui/ui_events.h"
#include "platform/engine/ui/ui_layout.h"
#include "platform/voxel/default_world_ui.h"
#include "platform/voxel/world_picture.h"
#include "platform/voxel/world_view.h"

namespace desktop {
namespace {

uint32_t Bit(Key k) {
  return 1u << static_cast<uint32_t>(k);
}
static_assert(static_cast<uint32_t>(Key::M) < 32, "a held key is one bit of 32");

constexpr std::string_view kModelIcon = "model/";  // and the model template's path
constexpr std::string_view kVoxelIcon = "voxel/";  // and the voxel type's name
constexpr std::string_view kShapeIcon = "shape/";  // and the path of a template with a shape
constexpr int kModelIconSize = 64;                 // pixels

// The UI's background colour where no world is shown.
constexpr float kBackdrop[3] = {0.07f, 0.09f, 0.13f};

// The sky's light as the still picture under a popup tells it apart: colours to a step of the
// framebuffer's and the sky's turn to well under a pixel, so a sky that drifts by less looks
// the same.
uint64_t SkyKey(uint64_t key, const DayLight& l) {
  // Rounding to steps is what makes near values equal: at 255 steps, 0.500 and 0.501 both give 128
  // while 0.505 gives 129. Directions use 2000 steps, so a change of about 0.0005 shows.
  auto step = [](float v, float per) { return static_cast<int32_t>(std::lround(v * per)); };
  const int32_t light[] = {step(l.zenith.r, 255), step(l.zenith.g, 255), step(l.zenith.b, 255),
                           step(l.glow.r, 255),   step(l.glow.g, 255),   step(l.glow.b, 255),
                           step(l.glow.a, 255),   step(l.stars, 255),    step(l.sun.x, 2000),
                           step(l.sun.y, 2000),   step(l.sun.z, 2000),   step(l.turn, 2000)};
  return HashValue(key, light);
}

bool Rewarded(services::FullScreenKind k) {
  return k == services::FullScreenKind::PrimaryRewarded ||
         k == services::FullScreenKind::SecondRewarded;
}

// The chunks around the player's, a step each way, are there and meshed: a picture taken now
// shows the ground the player stands on.
bool TerrainAroundPlayer(const voxel::WorldView& w) {
  // A position with no voxel counts as not ready. Otherwise all 27 chunks of the 3 by 3 by 3 block
  // must exist and have been meshed.
  const std::optional<voxel::VoxelPos> feet = voxel::VoxelAtWorld(w.player().position);
  if (!feet) return false;
  const voxel::ChunkPos c = voxel::ChunkOf(*feet);
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dz = -1; dz <= 1; ++dz) {
        const voxel::Chunk* chunk = w.world().FindChunk({c.x + dx, c.y + dy, c.z + dz});
        if (!chunk || !chunk->rendered) return false;
      }
  return true;
}

}  // namespace

// Content is loaded before the window opens, so a missing file fails without a window flashing up.
// The renderers come after it because they need its GL context. Any failure returns null with the
// reason in error, and the half-built object is destroyed on the way out.
std::unique_ptr<Frontend> Frontend::Open(const FrontendOptions& options, std::string& error) {
  std::unique_ptr<Frontend> f(new Frontend());
  f->options_ = options;
  f->atlas_ = SpriteAtlas::Load(options.contentRoot + "/atlas", error);
  if (!f->atlas_) return nullptr;
  f->font_ = Font::Load(options.contentRoot + "/fonts/DejaVuSans.ttf", error);
  if (!f->font_) return nullptr;
  f->tiles_ = TileSet::Load(options.contentRoot + "/tiles", error);
  if (!f->tiles_) return nullptr;
  f->window_ = Window::Open(options.window, error);
  if (!f->window_) return nullptr;
  const GlslDialect dialect = options.window.openGlEs ? GlslDialect::Es300 : GlslDialect::Core330;
  if (!f->drawer_.Init(*f->atlas_, *f->font_, dialect, error)) return nullptr;
  if (!f->worldRenderer_.Init(*f->tiles_, dialect, error)) return nullptr;
  if (!f->shapeRenderer_.Init(dialect, error)) return nullptr;
  if (!f->skyRenderer_.Init(dialect, error)) return nullptr;
  if (!f->compositor_.Init(dialect, error)) return nullptr;
  // Captures one pointer, so the function object holds it without allocating.
  f->drawWorld_ = [frontend = f.get()](const PixelRect* area) {
    frontend->DrawPreparedWorld(area);
  };
  f->renderScale_.SetLowest(LowestRenderScale(f->window_->PixelDensity()));
  // A scale fixed by the window wins for good: scaleFixed_ makes StepRenderScale return at once,
  // so neither the player's setting nor the frame times change it.
  if (const float fixed = f->window_->FixedRenderScale(); fixed > 0) {
    f->renderScale_.Fix(fixed);
    f->scaleFixed_ = true;
  }
  f->builder_ = std::make_unique<UiBuilder>(*f->atlas_, *f->font_);
  f->painter_ = std::make_unique<UiPainter>(*f->atlas_, *f->font_);
  f->overlays_.emplace(*f->painter_);
  return f;
}

// The window is null when Open failed before reaching it.
Frontend::~Frontend() {
  if (window_) window_->CaptureMouse(false);
}

// Both pointers are borrowed and must stay valid while shown; a null world goes back to the
// running game's. The renderer forgets what it holds, since its meshes now come from another
// source.
void Frontend::ShowWorld(const WorldMeshSource* world, FirstPersonCamera* camera) {
  world_ = world;
  camera_ = camera;
  worldRenderer_.Forget();
}

// Works out the scale between drawable pixels and the UI's layout units. It runs again before each
// drawing, so a resize or a new UI scale is picked up without an event, and the runtime is told
// only when the layout size differs.
void Frontend::SyncView(engine::Runtime& runtime) {
  UiView now = UiView::For(window_->DrawableWidth(), window_->DrawableHeight(),
                           engine::PlayerSettings::Current().uiScale, window_->PixelDensity());
  view_ = now;
  if (runtime.Ui().ScreenSize() != now.LayoutSize()) runtime.Ui().SetScreenSize(now.LayoutSize());
}

// The scene's world is null while ShowWorld's world is up, when no game world runs, or until that
// world is ready. It is put together afresh for each use, so no stale pointer is kept between
// frames.
PlayControls::Scene Frontend::ControlScene(engine::Runtime& runtime) {
  voxel::WorldControls* w = world_ ? nullptr : voxel::CurrentWorldControls();
  if (w && !w->IsReady()) w = nullptr;
  const bool ad = ads_.fullScreen != services::FullScreenKind::None && ads_.fullScreenStarted;
  return {runtime, w, ad, platform_};
}

// Returns true when the event is used up. The test uses ads_ as the last Render read it, so a
// press is judged against the ads the player saw. A touch arrives here as button 1.
bool Frontend::AdPointer(const InputEvent& e) {
  const bool fullScreen = ads_.fullScreen != services::FullScreenKind::None;
  const bool down = e.kind == InputEvent::Kind::PointerDown && e.button == 1;
  if (!fullScreen) {
    if (!down || !platform_ || !Inside(overlays_->Banner(), e.x, e.y)) return false;
    platform_->TapBanner();  // its target opens, as a phone's would
    return true;
  }
  // The ad has the screen: only its close button answers. A rewarded video closed early pays
  // nothing, as skipping one does.
  if (down && platform_ && Inside(overlays_->AdCloseButton(), e.x, e.y)) {
    platform_->CloseAd(Rewarded(ads_.fullScreen));
  }
  return true;
}

void Frontend::PointerEvent(engine::Runtime& runtime, const InputEvent& e) {
  // Moves pass by the ads, so the controls and the UI keep following the pointer. Presses and
  // releases stop here while an ad has the screen.
  if (e.kind != InputEvent::Kind::PointerMove && AdPointer(e)) return;
  engine::Vec2 p = view_.ToLayout(e.x, e.y);
  engine::UiEvents& ui = runtime.Ui();
  if (world_) {  // ShowWorld's camera
    if (e.kind == InputEvent::Kind::PointerMove && looking_ && camera_) {
      camera_->Turn(e.dx, e.dy);
      return;
    }
    // With ShowWorld's camera, holding button 3 turns the view and letting go frees the pointer.
    // Without a camera looking_ stays false.
    if (e.button == 3) {
      looking_ = e.kind == InputEvent::Kind::PointerDown && camera_;
      return;
    }
  } else if (controls_.Handle(e, ControlScene(runtime), *window_)) {
    return;
  }
  if (e.kind == InputEvent::Kind::PointerMove) {
    runtime.Input([&] { ui.PointerMove(p); });
  } else if (e.button == 1) {
    bool down = e.kind == InputEvent::Kind::PointerDown;
    // A click on the world itself (no UI there) takes the mouse back for looking.
    if (down && !world_ && !ui.PointerOverUi(p) && controls_.Recapture(ControlScene(runtime)))
      return;
    runtime.Input([&] { down ? ui.PointerDown(p) : ui.PointerUp(p); });
  }
}

void Frontend::TouchEvent(engine::Runtime& runtime, const InputEvent& e) {
  using K = InputEvent::Kind;
  // The ads and the UI take a touch as they take the left button.
  InputEvent pointer = e;
  pointer.kind = e.kind == K::TouchDown ? K::PointerDown
                 : e.kind == K::TouchUp ? K::PointerUp
                                        : K::PointerMove;
  pointer.button = 1;
  if (pointer.kind != K::PointerMove && AdPointer(pointer)) return;
  engine::Vec2 p = view_.ToLayout(e.x, e.y);
  engine::UiEvents& ui = runtime.Ui();
  // The touch controls get the original event, not the pointer made from it, and are told whether
  // the touch lies over the UI. What they do not take goes on to the UI as a left button.
  if (!world_) {
    const PlayControls::Scene scene = ControlScene(runtime);
    if (touch_.Handle(e, scene, controls_, controls_.Playing(scene), ui.PointerOverUi(p), view_))
      return;
  }
  runtime.Input([&] {
    if (pointer.kind == K::PointerMove) ui.PointerMove(p);
    if (pointer.kind == K::PointerDown) ui.PointerDown(p);
    if (pointer.kind == K::PointerUp) ui.PointerUp(p);
  });
}

// Drains the whole queue even after a quit, then returns false. Without playerInput, as in
// scripted runs, quitting, F11 and F2 still work, but no press, text, focus or pause change
// reaches the game.
bool Frontend::HandleEvents(engine::Runtime& runtime, bool playerInput) {
  bool open = true;
  InputEvent e;
  while (window_->PollEvent(e)) {
    using K = InputEvent::Kind;
    switch (e.kind) {
      case K::Quit:
        open = false;
        break;
      case K::Resized:
        break;  // SyncView below picks the new size up
      // Only changes are passed on: the system repeats these events (a restore also follows
      // un-maximising), and every delivery runs the game's focus and pause hooks.
      case K::FocusGained:
      case K::FocusLost:
        // Held keys and touches are let go even in scripted runs, because a key released while
        // another window has the focus sends no key-up here and would stay held.
        if (e.kind == K::FocusLost) {
          controls_.Release();
          touch_.Release();
          keysHeld_ = 0;
        }
        if (playerInput && windowFocus_ != (e.kind == K::FocusGained)) {
          windowFocus_ = e.kind == K::FocusGained;
          runtime.Input([&] { runtime.SetFocus(windowFocus_); });
        }
        break;
      case K::Minimised:
      case K::Restored:
        if (playerInput && minimised_ != (e.kind == K::Minimised)) {
          minimised_ = e.kind == K::Minimised;
          runtime.Input([&] { runtime.SetPaused(minimised_); });
        }
        break;
      case K::PointerMove:
      case K::PointerDown:
      case K::PointerUp:
        if (playerInput) PointerEvent(runtime, e);
        break;
      case K::TouchDown:
      case K::TouchMove:
      case K::TouchUp:
        if (playerInput) TouchEvent(runtime, e);
        break;
      case K::Wheel:
      case K::Text:
        if (playerInput && !world_) controls_.Handle(e, ControlScene(runtime), *window_);
        break;
      case K::KeyDown:
        if (e.key == Key::F11 && !e.repeat) window_->ToggleFullscreen();
        if (e.key == Key::F2 && !e.repeat) screenshotWanted_ = true;
        if (!playerInput) break;
        if (world_) {
          keysHeld_ |= Bit(e.key);
        } else {
          controls_.Handle(e, ControlScene(runtime), *window_);
        }
        break;
      // Releases go through whatever playerInput or world_ say, so a key pressed before either
      // changed cannot stick.
      case K::KeyUp:
        keysHeld_ &= ~Bit(e.key);
        controls_.Handle(e, ControlScene(runtime), *window_);
        break;
    }
  }
  SyncView(runtime);
  return open;
}

// Does nothing unless ShowWorld gave a world and a camera. W held for half a second moves 4
// voxels, or 12 with Shift.
void Frontend::MoveCamera(double seconds) {
  if (!camera_ || !world_ || !keysHeld_) return;
  auto held = [&](Key k) { return (keysHeld_ & Bit(k)) != 0; };
  engine::Vec3 dir{float(held(Key::D)) - float(held(Key::A)),
                   float(held(Key::Space) || held(Key::E)) - float(held(Key::Q)),
                   float(held(Key::W)) - float(held(Key::S))};
  // Opposite keys cancel out, as with W and S together, and leave no direction to move in.
  if (dir.SqrLength() == 0) return;
  double speed = held(Key::Shift) ? 24 : 8;  // voxels per second
  camera_->Move(dir, speed * seconds);
}

// Needs Prepare to have run for this frame, as it supplies the view-projection and the size.
// Blended shapes come last, over the translucent faces already drawn. With ShowWorld's world
// shapesShown_ is false, so only chunks are drawn. A null area means the whole picture.
void Frontend::DrawPreparedWorld(const PixelRect* area) {
  worldRenderer_.DrawOpaque(area);
  if (shapesShown_) {
    // Where no face is; under water the water's colour stands in for the sky.
    if (!worldView_.Underwater()) {
      skyRenderer_.Draw(worldView_.Light(), worldView_.Camera(), worldRenderer_.PreparedWidth(),
                        worldRenderer_.PreparedHeight());
    }
    shapeRenderer_.Draw(solidShapes_, false, worldRenderer_.ViewProjection(), worldSettings_);
  }
  worldRenderer_.DrawTranslucent(area);
  if (shapesShown_)
    shapeRenderer_.Draw(blendedShapes_, true, worldRenderer_.ViewProjection(), worldSettings_);
}

void Frontend::Render(engine::Runtime& runtime) {
  SyncView(runtime);
  if (platform_) platform_->ReadAds(ads_);
  // A video or an interstitial that has just begun plays its sound, as a phone's ad would.
  const bool adPlaying = ads_.fullScreenStarted &&
                         ads_.fullScreen != services::FullScreenKind::None &&
                         ads_.fullScreen != services::FullScreenKind::PrimaryBannerTarget;
  // Compared with the frame before, so the sound starts once as the ad begins and not on each
  // frame it runs.
  if (adPlaying && !adPlaying_) {
    runtime.Sound().Play(Rewarded(ads_.fullScreen) ? "ad_video" : "ad_interstitial");
  }
  adPlaying_ = adPlaying;
  const int w = window_->DrawableWidth(), h = window_->DrawableHeight();
  // The world may be drawn smaller than the window: ww and wh start at full size and WorldSize
  // sets them from the scale. The UI keeps w and h.
  const float scale = renderScale_.Scale();
  int ww = w, wh = h;
  compositor_.WorldSize(w, h, scale, ww, wh);
  WorldLayer world;
  shapesShown_ = false;
  if (world_ && camera_) {
    worldRenderer_.Prepare(*world_, *camera_, worldSettings_, ww, wh);
    world.shown = true;
    world.key = world.sceneKey = worldRenderer_.FrameKey();
    world.draw = &drawWorld_;
  } else if (worldView_.Sync(worldRenderer_, worldSettings_)) {
    showingRunningWorld_ = shapesShown_ = true;
    worldRenderer_.Prepare(worldView_.Meshes(), worldView_.Camera(), worldSettings_, ww, wh);
    worldView_.CollectShapes(runtime, *effects_, solidShapes_, blendedShapes_);
    world.shown = true;
    // sceneKey covers the chunks, the camera and the sky; key adds the vertices of all shapes.
    // Equal keys mean nothing visible moved. An equal sceneKey with a different key means that
    // only shapes moved.
    world.key = world.sceneKey = SkyKey(worldRenderer_.FrameKey(), worldView_.Light());
    world.draw = &drawWorld_;
    for (const ShapeBatch* batch : {&solidShapes_, &blendedShapes_})
      world.key = HashBytes(world.key, batch->Vertices().data(),
                            batch->Vertices().size() * sizeof(ShapeVertex));
    // Under a popup the foes walk on while nothing else moves: where they went is enough.
    PixelRect solid, blended;
    const Mat4& viewProj = worldRenderer_.ViewProjection();
    // The areas are worked out only when the scene is as it was last frame; otherwise
    // changeBounded is false and both rectangles stay empty. When one foe walks, changed covers
    // the area ChangedArea found for it, joined from the solid and blended parts.
    world.changeBounded = world.sceneKey == lastSceneKey_ &&
                          ChangedArea(lastSolid_, solidShapes_, viewProj, w, h, solid) &&
                          ChangedArea(lastBlended_, blendedShapes_, viewProj, w, h, blended);
    world.changed = solid;
    world.changed.Add(blended);
    lastSceneKey_ = world.sceneKey;
    lastSolid_ = solidShapes_;  // into the storage it had: no allocation once it is large enough
    lastBlended_ = blendedShapes_;
  } else {
    // The flag makes this happen once, on the first frame without the running world.
    if (showingRunningWorld_) worldRenderer_.Forget();  // the world has gone
    showingRunningWorld_ = false;
  }
  // Before Build, so that an icon added now is already in the atlas when the UI mesh looks it up.
  if (showingRunningWorld_) AddItemIcons(runtime);
  builder_->Build(runtime, view_, mesh_);
  PaintOverlays(runtime);
  compositor_.Compose(world, mesh_, drawer_, w, h, scale, kBackdrop);
}

// Draws pictures for the items in the player's inventory whose icon names a model, shape or voxel
// type, and adds them to the atlas under that full name. It runs every frame but soon has nothing
// to do, as names already in the atlas or known to fail are skipped.
void Frontend::AddItemIcons(engine::Runtime& runtime) {
  const voxel::WorldView* w = worldView_.World();
  if (!w) return;
  const TileSet* tiles = tiles_ ? &*tiles_ : nullptr;
  bool added = false;
  for (const voxel::InventoryItem& entry : w->playerItems().Items()) {
    if (!entry.item) continue;
    const std::string& icon = entry.item->icon;
    const bool isModel = icon.starts_with(kModelIcon), isShape = icon.starts_with(kShapeIcon);
    // Other names are the atlas's own sprites, or none: the item's colour shows.
    if ((!isModel && !isShape && !icon.starts_with(kVoxelIcon)) || atlas_->Has(icon) ||
        iconsFailed_.count(icon))
      continue;
    std::string error;
    std::optional<IconImage> image;
    if (isModel) {
      if (const std::optional<voxel::ModelDefinition> model = voxel::LoadModel(
              runtime.GetContent(), icon.substr(kModelIcon.size()), w->catalogue(), &error)) {
        image = DrawModelIcon(*model, w->catalogue(), tiles, kModelIconSize);
      }
    } else if (isShape) {
      if (const engine::Blueprint* shape =
              runtime.GetContent().Template(icon.substr(kShapeIcon.size()))) {
        image = DrawShapeIcon(*shape, kModelIconSize, error);
      } else {
        error = "no such template";
      }
    } else if (const std::optional<voxel::VoxelTypeId> type =
                   w->catalogue().IdOf(icon.substr(kVoxelIcon.size()))) {
      image = DrawVoxelIcon(w->catalogue(), *type, tiles, kModelIconSize);
    } else {
      error = "no such voxel type";
    }
    if (!image) {
      engine::Log::Warning("icon '" + icon + "': " + error);
      // Remembered so that a bad icon is tried and warned about once, not on every frame.
      iconsFailed_.insert(icon);
      continue;
    }
    atlas_->AddImage(icon, image->width, image->height, image->rgba.data());
    added = true;
  }
  // The texture is sent once after the loop, however many icons were added.
  if (added) drawer_.UpdateAtlas(*atlas_);
}

// Appends to the mesh that Build has just filled, so it must run after it. What is painted later
// lies on top, which is why the ads come last.
void Frontend::PaintOverlays(engine::Runtime& runtime) {
  painter_->Begin(mesh_, view_.scale);
  if (const voxel::DefaultWorldUi* ui = voxel::DefaultWorldUi::Current();
      ui && ui->ConsoleOpen() && ui->objConsole) {
    engine::UiPlacement at;
    if (engine::PlaceOnScreen(*ui->objConsole, runtime.Ui().ScreenSize(), at)) {
      const float s = view_.scale;
      // The caret is on for half a second and off for the next: at 0.3 s the value is 0 and it
      // shows, at 0.7 s it is 1 and it does not. Unscaled time keeps it blinking when game time is
      // slowed or stopped.
      const bool caret = static_cast<long long>(runtime.Time().unscaledTime * 2) % 2 == 0;
      overlays_->ConsoleLine(controls_.Line(),
                             {at.rect.x * s, at.rect.y * s, at.rect.w * s, at.rect.h * s}, caret,
                             view_);
    }
  }
  // Overlays are drawn over the whole UI: the debug text waits while a popup shows.
  if (controls_.DebugShown() && !PopupOpen(runtime)) PaintDebug();
  if (effects_->ToastShowing()) {
    overlays_->Toast(effects_->LastToast(), effects_->Now() - effects_->LastToast().born, view_);
  }
  if (const PlayControls::Scene scene = ControlScene(runtime);
      touch_.Shown() && !world_ && controls_.Playing(scene)) {
    overlays_->Touch(touch_, view_, scene.world && scene.world->player().flying);
  }
  overlays_->Ads(ads_, view_);  // over everything, as the system draws them
}

void Frontend::PaintDebug() {
  char text[2048];
  // snprintf returns the length it wanted to write, so n can pass the end of the buffer. From then
  // on add writes nothing, and a negative result stops it as well.
  int n = std::snprintf(text, sizeof text, "frame %.1f ms, outside rendering %.1f ms\n",
                        lastFrameMs_, lastCpuMs_);
  auto add = [&](const char* format, auto... args) {
    if (n >= 0 && n < static_cast<int>(sizeof text))
      n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), format, args...);
  };
  const voxel::WorldView* w = worldView_.World();
  if (!w) {
    add("%s", "no world");
  } else {
    add("chunks %zu loaded, %zu uploaded, %zu drawn\n  %zu waiting to upload, %zu to remesh\n",
        w->world().chunks().Size(), worldRenderer_.UploadedChunks(), worldRenderer_.DrawnChunks(),
        worldRenderer_.UploadsWaiting(), w->world().PendingRemeshCount());
    const engine::Vec3d& p = w->player().position;
    add("at %.2f %.2f %.2f  yaw %.0f pitch %.0f%s\n", p.x, p.y, p.z, w->player().yawDegrees,
        w->player().pitchDegrees, w->player().onGround ? "  on ground" : "");
    auto voxelLine = [&](const char* what, voxel::VoxelPos at) {
      // The chunk is looked up apart from the voxel because it may be absent; the suffixes are
      // then left out.
      const voxel::Voxel v = w->world().VoxelAt(at);
      const voxel::Chunk* c = w->world().FindChunk(voxel::ChunkOf(at));
      add("%s %lld %lld %lld  %s  sun %d torch %d water %d opacity %d%s%s\n", what,
          static_cast<long long>(at.x), static_cast<long long>(at.y), static_cast<long long>(at.z),
          v.HasContent() ? w->catalogue().Get(v.type).name.c_str() : "empty", v.Sun(), v.Torch(),
          v.WaterLevel(), v.Opacity(), c && c->modified ? "  chunk modified" : "",
          c && !c->rendered ? "  chunk not meshed" : "");
    };
    if (const std::optional<voxel::VoxelRayHit> aim = w->Aim()) {
      voxelLine("aim", aim->voxel);
      // A solid cell holds no light; its face shows the light of the cell in front.
      const voxel::Voxel front = w->world().VoxelAt(aim->adjacent);
      add("  %.1f away, its face lit by sun %d torch %d\n", aim->distance, front.Sun(),
          front.Torch());
    } else {
      add("aim nothing within %.0f\n", w->Reach());
    }
  }
  if (platform_) {
    platform_->DebugLines(debugLines_);
    // Passed as an argument, not as the format, so a percent sign in the platform's text is
    // printed as it is.
    add("%s", debugLines_.c_str());
  }
  // Brings a cut-off length back to the characters really there: 2040 plus a line of 20 makes n
  // 2060, which becomes 2047, the last place before the terminator.
  n = std::clamp(n, 0, static_cast<int>(sizeof text) - 1);
  while (n > 0 && text[n - 1] == '\n')
    --n;
  overlays_->Debug({text, static_cast<size_t>(n)}, view_);
}

void Frontend::SaveWantedScreenshot() {
  if (!screenshotWanted_) return;
  // Cleared before the attempt, so a failed write is reported once and not tried again each frame.
  screenshotWanted_ = false;
  std::string path = NewScreenshotPath(options_.screenshotsDir), error;
  ReadFramebuffer(window_->DrawableWidth(), window_->DrawableHeight(), capture_);
  if (WritePng(path, capture_, error)) {
    std::cout << "Saved a screenshot: " << path << std::endl;
  } else {
    engine::Log::Error(error);
  }
}

void Frontend::FrameTimed(double frameMs, double cpuMs) {
  lastFrameMs_ = frameMs;
  lastCpuMs_ = cpuMs;
  stats_.Add(frameMs, cpuMs);
}

// The touch controls are updated second, so the Playing they are given reflects what controls_ has
// just decided.
void Frontend::UpdateControls(engine::Runtime& runtime, double seconds) {
  if (world_) {
    MoveCamera(seconds);
  } else {
    const PlayControls::Scene scene = ControlScene(runtime);
    controls_.Update(scene, *window_);
    touch_.Update(scene, controls_.Playing(scene));
  }
}

void Frontend::AfterStep(engine::Runtime& runtime) {
  // Observed first, because a waiting picture draws its particles from these effects.
  effects_->Observe(runtime, platform_);
  TakeWaitingPicture(runtime);
}

void Frontend::Present() {
  // Must come before the swap, after which the back buffer's contents are no longer defined.
  SaveWantedScreenshot();  // F2 changes nothing in the game, so it works in scripted runs too
  window_->Present();
  // Without vsync the swap can return before the GPU has finished. Waiting here puts its work into
  // the time StepRenderScale reads next.
  if (!window_->VsyncActive()) gl::Finish();
  StepRenderScale();
}

void Frontend::StepRenderScale() {
  if (scaleFixed_) return;
  // Set again each frame, so the lower limit follows a change in the window's pixel density.
  renderScale_.SetLowest(LowestRenderScale(window_->PixelDensity()));
  if (!engine::PlayerSettings::Current().dynamicResolution) {
    renderScale_.Reset();
    return;
  }
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  renderScale_.Frame(std::chrono::duration<double>(now).count());
}

// Renders a full frame, UI and overlays included, and reads it back without presenting it. The
// result refers to capture_, which the next screenshot or save picture overwrites.
const Pixels& Frontend::Capture(engine::Runtime& runtime) {
  // A capture shows the whole world, even one the renderer has only just met.
  const size_t budget = worldSettings_.uploadBudgetBytes;
  worldSettings_.uploadBudgetBytes = SIZE_MAX;
  Render(runtime);
  worldSettings_.uploadBudgetBytes = budget;
  ReadFramebuffer(window_->DrawableWidth(), window_->DrawableHeight(), capture_);
  return capture_;
}

// Returns false when there is no running world to draw or the file cannot be written. True can
// also mean that the picture is still to come: TakeWaitingPicture then draws it after a later
// step.
bool Frontend::WorldPicture(engine::Runtime& runtime, const std::string& path) {
  SyncView(runtime);
  if (world_ || !worldView_.Sync(worldRenderer_, worldSettings_)) return false;
  if (!TerrainAroundPlayer(*worldView_.World())) {
    // A world just made, or the player just moved, shows only sky: the picture waits for the
    // ground, and none of another moment stays meanwhile.
    std::error_code ec;
    // The error code is ignored, as there may be no old picture to remove.
    std::filesystem::remove(path, ec);
    // One request waits at a time, and a newer one replaces it. Life lets the later check tell
    // this world from another started meanwhile.
    waitingPicture_ = {path, worldView_.World()->Life(), runtime.Time().unscaledTime};
    return true;
  }
  waitingPicture_.reset();
  return DrawPicture(runtime, path);
}

void Frontend::TakeWaitingPicture(engine::Runtime& runtime) {
  if (!waitingPicture_) return;
  const voxel::WorldView* w = voxel::CurrentWorldView();
  if (!w || !SameLife(w->Life(), waitingPicture_->world)) {
    waitingPicture_.reset();  // that world has gone, and its save with it
    return;
  }
  // Past the wait (the player in the air, say), what is in view makes the picture.
  constexpr double kLongestWait = 15;
  // Asked for at 100 s, the picture is taken once the ground is meshed, or after 115 s with
  // whatever is there. A world that is not initialised is waited for even then.
  const bool late = runtime.Time().unscaledTime - waitingPicture_->since > kLongestWait;
  if (!w->IsInitialised() || (!late && !TerrainAroundPlayer(*w))) return;
  // The request is cleared before drawing, so it gets one attempt; if the world cannot be synced
  // now, it is dropped.
  const std::string path = std::move(waitingPicture_->path);
  waitingPicture_.reset();
  SyncView(runtime);
  if (!world_ && worldView_.Sync(worldRenderer_, worldSettings_)) DrawPicture(runtime, path);
}

// Draws the world alone, without UI or overlays, straight to the window's framebuffer at full size
// whatever the render scale is. The caller must have synced worldView_ first.
bool Frontend::DrawPicture(engine::Runtime& runtime, const std::string& path) {
  const int w = window_->DrawableWidth(), h = window_->DrawableHeight();
  BindScreen(w, h);
  const size_t budget = worldSettings_.uploadBudgetBytes;
  // The upload limit is lifted for this one Prepare and put back after it, so chunks still waiting
  // are in the picture too.
  worldSettings_.uploadBudgetBytes = SIZE_MAX;
  worldRenderer_.Prepare(worldView_.Meshes(), worldView_.Camera(), worldSettings_, w, h);
  worldSettings_.uploadBudgetBytes = budget;
  worldView_.CollectShapes(runtime, *effects_, solidShapes_, blendedShapes_);
  // DrawPreparedWorld reads this flag, and without it the sky and the shapes would be missing.
  shapesShown_ = true;
  DrawPreparedWorld();
  ReadFramebuffer(w, h, capture_);
  std::string error;
  // The worlds list shows it small, and reads no picture larger than this.
  if (WritePng(path, Downscale(capture_, voxel::kPictureWidth, voxel::kPictureHeight), error))
    return true;
  engine::Log::Error(error);
  return false;
}

bool Frontend::Screenshot(engine::Runtime& runtime, const std::string& path, std::string& error) {
  return WritePng(path, Capture(runtime), error);
}

}  // namespace desktop
