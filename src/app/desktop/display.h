// How a run shows itself: in a window when there is a display (and the run is not headless),
// otherwise headless, with a renderer started offscreen on demand for screenshots. Scripted
// runs step the same fixed frames either way; a window also draws each of them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/desktop/frontend.h"
#include "app/desktop/window_size.h"

namespace engine {
class Runtime;
}

namespace desktop {

struct DisplayOptions {
  bool headless = false;
  int width = 1280, height = 720;  // the window, or the offscreen frame for screenshots
  std::string contentRoot;
  std::string screenshotsDir;  // F2 and `screenshot` without a file name save here
};

class Display final : public FrameVerbs {
 public:
  explicit Display(DisplayOptions options) : options_(std::move(options)) {}

  // The ads and reminders to show (null: none), before the first frame. It must outlive the
  // display.
  void SetPlatform(PlatformScreen* platform);

  // Opens the window when the options and the machine allow one. False (headless) otherwise;
  // `note` then says why when a window was wanted but could not open.
  bool OpenWindow(std::string& note);
  bool Windowed() const { return windowed_; }
  // Ends the run at the next frame, as closing the window does (headless too).
  void RequestClose() { closeRequested_ = true; }

  // The frame loop's verbs: the window's when there is one; headless only the effects are
  // taken, so a headless screenshot shows the particles and the toast a window would.
  bool HandleEvents(engine::Runtime& runtime, bool playerInput) override;
  void UpdateControls(engine::Runtime& runtime, double seconds) override;
  void AfterStep(engine::Runtime& runtime) override;
  void Render(engine::Runtime& runtime) override;
  void Present() override;
  bool PacedByDisplay() const override;
  void FrameTimed(double frameMs, double steppedMs) override;

  // The `screenshot [FILE]` command: renders the current state to FILE (or a new file in the
  // screenshots folder). Returns the error text, empty on success, with the file in `saved`.
  std::string Screenshot(engine::Runtime& runtime, std::string_view file, std::string& saved);
  // The picture of a save, drawn by the renderer there is (none while headless without one).
  bool WorldPicture(engine::Runtime& runtime, const std::string& path);
  // The `timings [reset]` command: one JSON line of frame figures in `out`, or the error text.
  std::string Timings(std::string_view args, std::string& out);

  Frontend* GetFrontend() { return frontend_.get(); }  // null while headless without renderer

 private:
  FrontendOptions FrontendFor(bool offscreen) const;
  void Adopt(Frontend& frontend);  // hands it the platform and the effects

  DisplayOptions options_;
  PlatformScreen* platform_ = nullptr;
  EffectTracker effects_;  // fed every frame, with or without a window
  std::unique_ptr<Frontend> frontend_;
  bool closeRequested_ = false;
  bool windowed_ = false;
};

}  // namespace desktop
