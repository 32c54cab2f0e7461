#include "app/desktop/frontend.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/engine/ui/ui_events.h"

namespace desktop {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

uint32_t Bit(Key k) {
  return 1u << static_cast<uint32_t>(k);
}

// The UI's background colour where no world is shown.
constexpr float kBackdrop[3] = {0.07f, 0.09f, 0.13f};

}  // namespace

std::unique_ptr<Frontend> Frontend::Open(const FrontendOptions& options, std::string& error) {
  std::unique_ptr<Frontend> f(new Frontend());
  f->options_ = options;
  f->atlas_ = SpriteAtlas::Load(options.contentRoot + "/atlas", error);
  if (!f->atlas_) return nullptr;
  f->font_ = Font::Load(options.contentRoot + "/fonts/DejaVuSans.ttf", error);
  if (!f->font_) return nullptr;
  f->window_ = Window::Open(options.window, error);
  if (!f->window_) return nullptr;
  const GlslDialect dialect = options.window.openGlEs ? GlslDialect::Es300 : GlslDialect::Core330;
  if (!f->drawer_.Init(*f->atlas_, *f->font_, dialect, error)) return nullptr;
  if (!f->worldRenderer_.Init(dialect, error)) return nullptr;
  f->builder_ = std::make_unique<UiBuilder>(*f->atlas_, *f->font_);
  return f;
}

Frontend::~Frontend() = default;

void Frontend::ShowWorld(const WorldMeshSource* world, FirstPersonCamera* camera) {
  world_ = world;
  camera_ = camera;
}

void Frontend::SyncView(engine::Runtime& runtime) {
  UiView now = UiView::For(window_->DrawableWidth(), window_->DrawableHeight());
  view_ = now;
  if (runtime.Ui().ScreenSize() != now.LayoutSize()) runtime.Ui().SetScreenSize(now.LayoutSize());
}

void Frontend::PointerEvent(engine::Runtime& runtime, const InputEvent& e) {
  engine::Vec2 p = view_.ToLayout(e.x, e.y);
  engine::UiEvents& ui = runtime.Ui();
  if (e.kind == InputEvent::Kind::PointerMove) {
    if (looking_ && camera_) {
      camera_->Turn(e.dx, e.dy);
      return;
    }
    runtime.Input([&] { ui.PointerMove(p); });
  } else if (e.button == 1) {
    bool down = e.kind == InputEvent::Kind::PointerDown;
    runtime.Input([&] { down ? ui.PointerDown(p) : ui.PointerUp(p); });
  } else if (e.button == 3) {
    looking_ = e.kind == InputEvent::Kind::PointerDown && camera_ && world_;
  }
}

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
      case K::KeyDown:
        if (e.key == Key::F11 && !e.repeat) window_->ToggleFullscreen();
        if (e.key == Key::F2 && !e.repeat) screenshotWanted_ = true;
        if (playerInput) keysHeld_ |= Bit(e.key);
        break;
      case K::KeyUp:
        keysHeld_ &= ~Bit(e.key);
        break;
    }
  }
  SyncView(runtime);
  return open;
}

void Frontend::MoveCamera(double seconds) {
  if (!camera_ || !world_ || !keysHeld_) return;
  auto held = [&](Key k) { return (keysHeld_ & Bit(k)) != 0; };
  engine::Vec3 dir{float(held(Key::D)) - float(held(Key::A)),
                   float(held(Key::Space) || held(Key::E)) - float(held(Key::Q)),
                   float(held(Key::W)) - float(held(Key::S))};
  if (dir.SqrLength() == 0) return;
  double speed = held(Key::Shift) ? 24 : 8;  // voxels per second
  camera_->Move(dir, speed * seconds);
}

void Frontend::Render(engine::Runtime& runtime) {
  SyncView(runtime);
  const int w = window_->DrawableWidth(), h = window_->DrawableHeight();
  gl::Viewport(0, 0, w, h);
  if (world_ && camera_) {
    worldRenderer_.Draw(*world_, *camera_, worldSettings_, w, h);
  } else {
    gl::ClearColor(kBackdrop[0], kBackdrop[1], kBackdrop[2], 1);
    gl::Clear(gl::kColorBufferBit | gl::kDepthBufferBit);
  }
  builder_->Build(runtime, view_, mesh_);
  drawer_.Draw(mesh_, w, h);
}

void Frontend::SaveWantedScreenshot() {
  if (!screenshotWanted_) return;
  screenshotWanted_ = false;
  std::string path = NewScreenshotPath(options_.screenshotsDir), error;
  ReadFramebuffer(window_->DrawableWidth(), window_->DrawableHeight(), capture_);
  if (WritePng(path, capture_, error)) {
    std::cout << "Saved a screenshot: " << path << std::endl;
  } else {
    engine::Log::Error(error);
  }
}

bool Frontend::ScriptedFrame(engine::Runtime& runtime, double step) {
  auto start = Clock::now();
  bool open = HandleEvents(runtime, false);
  runtime.Step(step);
  auto stepped = Clock::now();
  Render(runtime);
  SaveWantedScreenshot();  // F2 changes nothing in the game, so it works in scripted runs too
  Present();
  // Offscreen presenting returns before the frame is drawn; waiting here keeps scripted frames
  // (and their timings) whole.
  if (!window_->VsyncActive()) gl::Finish();
  stats_.Add(Ms(Clock::now() - start), Ms(stepped - start));
  return open;
}

bool Frontend::InteractiveFrame(engine::Runtime& runtime, double seconds) {
  auto start = Clock::now();
  if (!HandleEvents(runtime, true)) return false;
  MoveCamera(seconds);
  runtime.Step(seconds);
  auto stepped = Clock::now();
  Render(runtime);
  SaveWantedScreenshot();
  Present();
  if (!window_->VsyncActive()) gl::Finish();
  stats_.Add(Ms(Clock::now() - start), Ms(stepped - start));
  return true;
}

int Frontend::RunInteractive(engine::Runtime& runtime) {
  constexpr double kMaxStep = 0.1;  // a long stall is not replayed as one huge step
  constexpr auto kFrameBudget = std::chrono::microseconds(16667);
  auto last = Clock::now();
  while (true) {
    auto start = Clock::now();
    double dt = std::min(std::chrono::duration<double>(start - last).count(), kMaxStep);
    last = start;
    if (!InteractiveFrame(runtime, dt)) return 0;
    // Without a display's vertical sync the loop would spin; hold it near 60 frames a second.
    if (!window_->VsyncActive()) std::this_thread::sleep_until(start + kFrameBudget);
  }
}

const Pixels& Frontend::Capture(engine::Runtime& runtime) {
  Render(runtime);
  ReadFramebuffer(window_->DrawableWidth(), window_->DrawableHeight(), capture_);
  return capture_;
}

bool Frontend::Screenshot(engine::Runtime& runtime, const std::string& path, std::string& error) {
  return WritePng(path, Capture(runtime), error);
}

}  // namespace desktop
