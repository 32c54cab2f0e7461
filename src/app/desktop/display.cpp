/*
 * Stands between the main loop and a Frontend that may be a window, an offscreen surface or not
 * there at all. The calls made for each frame pass through only while windowed_ is set, whereas
 * pictures need just a frontend, which the first headless Screenshot opens and keeps. Each
 * frontend goes through Adopt once opened, so it gets the platform and the effects whichever came
 * first.
 */
#include "app/desktop/display.h"

#include <cmath>
#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/engine/runtime.h"

namespace desktop {
namespace {

std::string_view Trimmed(std::string_view s) {
  // For "  reset\n" the first kept character is at 2 and the last at 6, so five are taken. The
  // result points into the caller's text and must not outlive it.
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The process's resident memory now and at its peak in MB, from the kernel's status file; none
// where there is no such file (the browser).
nlohmann::ordered_json ResidentMemory() {
  std::ifstream status("/proc/self/status");
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  std::string key;
  // Each pass reads the first word of a line. Without the file the loop never runs and the object
  // stays empty.
  while (status >> key) {
    double kb = 0;
    if ((key == "VmRSS:" || key == "VmHWM:") && status >> kb) {
      // The kernel counts in kB: 53000 becomes 51.8 MB, rounded to one decimal.
      j[key == "VmRSS:" ? "now" : "peak"] = std::round(kb / 1024 * 10) / 10;
    }
    // Drops the rest of the line, so that its values and units are not taken for keys.
    status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return j;
}

}  // namespace

FrontendOptions Display::FrontendFor(bool offscreen) const {
  FrontendOptions fo;
  fo.window.width = options_.width;
  fo.window.height = options_.height;
  fo.window.offscreen = offscreen;
  fo.window.resizable = !offscreen;
  fo.contentRoot = options_.contentRoot;
  fo.screenshotsDir = options_.screenshotsDir;
  return fo;
}

void Display::SetPlatform(PlatformScreen* platform) {
  platform_ = platform;
  // A frontend opened later gets the platform from its own Adopt call.
  if (frontend_) Adopt(*frontend_);
}

void Display::Adopt(Frontend& frontend) {
  frontend.SetPlatform(platform_);
  frontend.UseEffects(&effects_);
}

bool Display::OpenWindow(std::string& note) {
  note.clear();
  // When no window is tried the note stays empty.
  if (options_.headless || !DisplayAvailable()) return false;
  frontend_ = Frontend::Open(FrontendFor(false), note);
  windowed_ = frontend_ != nullptr;
  if (frontend_) Adopt(*frontend_);
  return windowed_;
}

bool Display::HandleEvents(engine::Runtime& runtime, bool playerInput) {
  // Without a window there is nothing to close, so only closeRequested_ ends the run.
  const bool open = windowed_ ? frontend_->HandleEvents(runtime, playerInput) : true;
  return open && !closeRequested_;
}

void Display::UpdateControls(engine::Runtime& runtime, double seconds) {
  if (windowed_) frontend_->UpdateControls(runtime, seconds);
}

void Display::AfterStep(engine::Runtime& runtime) {
  // Runs with or without a frontend, so the effects keep up with the simulation.
  effects_.Observe(runtime, platform_);
  if (frontend_) frontend_->TakeWaitingPicture(runtime);  // headless too, once one was drawn
}

void Display::Render(engine::Runtime& runtime) {
  if (windowed_) frontend_->Render(runtime);
}

void Display::Present() {
  if (windowed_) frontend_->Present();
}

bool Display::PacedByDisplay() const {
  return windowed_ && frontend_->PacedByDisplay();
}

void Display::FrameTimed(double frameMs, double steppedMs) {
  if (windowed_) frontend_->FrameTimed(frameMs, steppedMs);
}

std::string Display::Screenshot(engine::Runtime& runtime, std::string_view file,
                                std::string& saved) {
  if (!frontend_) {
    // Headless: the same renderer, drawing into an offscreen surface.
    std::string error;
    // windowed_ stays false, so Render and Present go on doing nothing for this offscreen
    // frontend.
    frontend_ = Frontend::Open(FrontendFor(true), error);
    if (!frontend_) return "screenshot: no renderer could start without a window (" + error + ")";
    Adopt(*frontend_);
  }
  file = Trimmed(file);
  // Set before the drawing, so `saved` holds the path even when an error is returned; an empty
  // result means success.
  saved = file.empty() ? NewScreenshotPath(options_.screenshotsDir) : std::string(file);
  std::string error;
  if (!frontend_->Screenshot(runtime, saved, error)) return error;
  return {};
}

bool Display::WorldPicture(engine::Runtime& runtime, const std::string& path) {
  // Never opens a frontend itself: headless, this is false until a Screenshot has made one.
  return frontend_ && frontend_->WorldPicture(runtime, path);
}

std::string Display::Timings(std::string_view args, std::string& out) {
  args = Trimmed(args);
  if (!args.empty() && args != "reset") return "timings takes nothing or 'reset'";
  if (!windowed_) return "timings are measured only in a window";
  if (args == "reset") {
    // A reset leaves `out` as it was.
    frontend_->Stats().Reset();
  } else {
    // With what the world's meshes hold on the GPU now, the figure the mesh format is about.
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(frontend_->Stats().ToJson());
    const WorldRenderer& world = frontend_->GetWorldRenderer();
    j["worldMeshes"] = {{"chunks", world.UploadedChunks()}, {"gpuBytes", world.GpuBytes()}};
    // Left out of the report where the system gives no figures.
    if (nlohmann::ordered_json mb = ResidentMemory(); !mb.empty()) j["residentMB"] = mb;
    // How often a popup's still world was drawn again (since the window opened).
    j["composition"] = {{"renderScale", frontend_->RenderScaleNow()},
                        {"stillPictures", frontend_->Composition().Last().stillDraws},
                        {"stillPicturesInPart", frontend_->Composition().Last().stillPartDraws}};
    out = j.dump();
  }
  return {};
}

}  // namespace desktop
