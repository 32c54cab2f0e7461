// The one frame loop of every run: headless, scripted in a window and interactive play.
// Each frame: the front end's events, its controls (in play), the runtime's step, what the
// front end observes after it, render, present. The loop holds no blocking loop of its own:
// whoever drives it calls Tick once a frame (a desktop's loop, a browser's animation frame).
#pragma once

#include <chrono>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/frame_verbs.h"

namespace engine {
class Runtime;
}
class ScriptRunner;

class FrameLoop {
 public:
  static constexpr double kFixedStep = 1.0 / 60;  // scripts and headless runs
  static constexpr double kMaxStep = 0.1;  // a long stall in play is not replayed as one step

  // `verbs` null: headless (only the step). Both must outlive the loop.
  FrameLoop(engine::Runtime& runtime, FrameVerbs* verbs);
  ~FrameLoop();

  // Drives the run with a script from now on: each Tick runs its commands up to the next that
  // asks for frames, then one fixed step. Dumps go to `out`, the error of a failed line (with
  // "<source>:<line>: ") to `err`. The runner and the streams must outlive the script.
  void RunScript(ScriptRunner& runner, std::istream& in, std::string source, std::ostream& out,
                 std::ostream& err);

  // One frame: scripted (a fixed step) while a script runs, else interactive play in real time
  // (the time since the last Tick, at most kMaxStep). False once the run is over: the script
  // ended, quit or failed, or the window was closed.
  bool Tick();
  // The exit code of the run once Tick returned false: 0, or 2 after a failed script line.
  int ExitCode() const { return exitCode_; }

  // One frame of `seconds`; with `playerInput` the front end's controls play (interactive),
  // else it only draws (scripted). False once the window was closed.
  bool Frame(double seconds, bool playerInput);
  bool Scripted() const { return script_ != nullptr; }

 private:
  using Clock = std::chrono::steady_clock;
  struct ScriptRun;  // the script and the context its commands see

  engine::Runtime& runtime_;
  FrameVerbs* verbs_;
  std::unique_ptr<ScriptRun> script_;
  Clock::time_point last_{};
  bool started_ = false;
  int exitCode_ = 0;
};

// Ticks the loop until the run is over, holding play near 60 frames a second when presenting
// does not wait for the display (scripts run as fast as they can). The desktop's driver; a browser
// calls Tick itself instead.
int RunToEnd(FrameLoop& loop, const FrameVerbs* verbs);
