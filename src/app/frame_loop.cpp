/*
 * Runs the game one frame at a time. Tick chooses the mode: a script gets its commands run and
 * then a fixed step without player input, while play steps by the measured time. Both go through
 * Frame, and RunToEnd repeats Tick until the run is over.
 */
#include "app/frame_loop.h"

#include <algorithm>
#include <thread>

#include "app/script_runner.h"
#include "platform/engine/runtime.h"

struct FrameLoop::ScriptRun {
  ScriptRun(engine::Runtime& runtime, ScriptRunner& runner, std::istream& in, std::string source,
            std::ostream& out, std::ostream& err)
      : ctx(runtime, out), script(runner, in, std::move(source), ctx, err) {}
  // Must stay before `script`, which is constructed with it; members are built in the order
  // declared.
  ScriptContext ctx;
  Script script;
};

namespace {

double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

FrameLoop::FrameLoop(engine::Runtime& runtime, FrameVerbs* verbs)
    : runtime_(runtime), verbs_(verbs) {}

// Defined here because the unique_ptr needs the complete ScriptRun to delete it.
FrameLoop::~FrameLoop() = default;

void FrameLoop::RunScript(ScriptRunner& runner, std::istream& in, std::string source,
                          std::ostream& out, std::ostream& err) {
  script_ = std::make_unique<ScriptRun>(runtime_, runner, in, std::move(source), out, err);
  script_->ctx.fixedStep = kFixedStep;
}

bool FrameLoop::Frame(double seconds, bool playerInput) {
  const Clock::time_point start = Clock::now();
  bool open = true;
  if (verbs_) {
    open = verbs_->HandleEvents(runtime_, playerInput);
    // In play a closed window ends the frame before the step; a scripted frame is still stepped
    // and drawn, and reports the closing at its end.
    if (!open && playerInput) return false;
    if (playerInput) verbs_->UpdateControls(runtime_, seconds);
  }
  runtime_.Step(seconds);
  if (!verbs_) return true;
  verbs_->AfterStep(runtime_);
  const Clock::time_point stepped = Clock::now();
  verbs_->Render(runtime_);
  verbs_->Present();
  verbs_->FrameTimed(Ms(Clock::now() - start), Ms(stepped - start));
  return open;
}

bool FrameLoop::Tick() {
  if (script_) {
    if (!script_->script.BeforeFrame()) {
      exitCode_ = script_->script.Failed() ? 2 : 0;
      return false;
    }
    // Tick still returns true here, so the end and its exit code come from BeforeFrame in a later
    // Tick.
    if (!Frame(kFixedStep, false)) script_->ctx.quit = true;  // the window was closed
    return true;
  }
  const Clock::time_point now = Clock::now();
  // The first Tick has no earlier time and steps by 0. A stall of 2 s steps by 0.1 s and the rest
  // is dropped.
  const double dt =
      started_ ? std::min(std::chrono::duration<double>(now - last_).count(), kMaxStep) : 0.0;
  started_ = true;
  last_ = now;
  return Frame(dt, true);
}

int RunToEnd(FrameLoop& loop, const FrameVerbs* verbs) {
  constexpr auto kFrameBudget = std::chrono::microseconds(16667);
  while (true) {
    // Taken before the tick, so its work counts towards the budget: after 5 ms of work the sleep
    // is about 11.7 ms, and after a longer frame than the budget there is none.
    const auto start = std::chrono::steady_clock::now();
    if (!loop.Tick()) return loop.ExitCode();
    // Without a display's vertical sync the loop would spin.
    if (!loop.Scripted() && verbs && !verbs->PacedByDisplay())
      std::this_thread::sleep_until(start + kFrameBudget);
  }
}
