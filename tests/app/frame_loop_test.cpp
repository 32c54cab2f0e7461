/*
 * Checks the frame loop with a front end that only records its calls: the order within a frame,
 * scripted runs and their endings, waits, and play in real time. Frame runs one frame with the
 * step and input flag it is given. Tick chooses the step itself, fixed while a script runs and
 * measured otherwise, and returns false once the run is over. Tests call Tick in a loop of their
 * own, so they can look at the state between frames.
 */
#include "app/frame_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/script_runner.h"
#include "common/runtime_fixture.h"

namespace {

// A front end that records the verbs the loop calls, one letter each, and can be closed.
class RecordingVerbs final : public FrameVerbs {
 public:
  bool HandleEvents(engine::Runtime&, bool playerInput) override {
    // A capital E means that player input was let through, a small e that it was held back.
    calls += playerInput ? "E" : "e";
    return open;
  }
  void UpdateControls(engine::Runtime&, double) override { calls += "C"; }
  void AfterStep(engine::Runtime& rt) override {
    calls += "A";
    // Taken from the runtime after its step, so it is the time that the game really saw.
    steps.push_back(rt.Time().deltaTime);
  }
  void Render(engine::Runtime&) override { calls += "R"; }
  void Present() override { calls += "P"; }
  bool PacedByDisplay() const override { return true; }
  void FrameTimed(double frameMs, double steppedMs) override {
    calls += "T";
    // Stays false after one bad timing, so a single check at the end covers all frames.
    timedOk = timedOk && frameMs >= steppedMs && steppedMs >= 0;
  }

  std::string calls;
  std::vector<double> steps;
  bool open = true;
  bool timedOk = true;
};

class FrameLoopTest : public testing_support::RuntimeFixture {
 protected:
  RecordingVerbs verbs_;
  ScriptRunner runner_;
  std::ostringstream out_, err_;
};

TEST_F(FrameLoopTest, AFrameCallsTheVerbsInOrderAndControlsOnlyInPlay) {
  FrameLoop loop(rt(), &verbs_);
  EXPECT_TRUE(loop.Frame(0.25, true));
  // Events, controls, after the step, render, present, timed.
  EXPECT_EQ(verbs_.calls, "ECARPT");
  verbs_.calls.clear();
  EXPECT_TRUE(loop.Frame(0.25, false));
  EXPECT_EQ(verbs_.calls, "eARPT") << "a scripted frame takes no player input";
  EXPECT_TRUE(verbs_.timedOk);
  EXPECT_EQ(verbs_.steps, (std::vector<double>{0.25, 0.25}));
}

TEST_F(FrameLoopTest, AScriptIsSteppedOneFrameATickAndItsCommandsRunBetween) {
  FrameLoop loop(rt(), &verbs_);
  std::istringstream script("frames 2\nsay one\nwait 0.05\nsay two\n# the end\n");
  // Commands take no frame of their own. After two frames `say one` runs, and `wait 0.05` then
  // needs 0.05 * 60 = 3 more.
  loop.RunScript(runner_, script, "test.script", out_, err_);
  int ticks = 0;
  std::vector<std::string> seen;
  while (loop.Tick()) {
    ++ticks;
    seen.push_back(out_.str());
    ASSERT_LT(ticks, 100);
  }
  EXPECT_EQ(ticks, 5) << "2 frames, then 3 for 0.05 s at 1/60 s";
  // `seen[i]` is the output after tick i + 1, so `seen[2]` belongs to the first frame of the wait.
  EXPECT_EQ(seen[0], "") << "nothing runs past `frames` before its frames";
  EXPECT_EQ(seen[2], "one\n");
  EXPECT_EQ(out_.str(), "one\ntwo\n");
  EXPECT_EQ(loop.ExitCode(), 0);
  for (double step : verbs_.steps)
    EXPECT_DOUBLE_EQ(step, FrameLoop::kFixedStep);
}

TEST_F(FrameLoopTest, HowAScriptedRunEnds) {
  // `ticks` counts the calls that returned true. In the last case the window closes after the
  // first, the second still returns true, and the third ends the run. An unknown command gives
  // exit code 2 and names the script and its line.
  struct Case {
    const char* script;
    bool closeWindowAfterFirstFrame;
    int ticks, exitCode;
    const char* err;
  } cases[] = {
      {"frames 3\nquit\nframes 5\n", false, 3, 0, ""},
      {"frames 1\nbogus 1\n", false, 1, 2, "s:2: unknown command 'bogus'\n"},
      {"frames 10\n", true, 2, 0, ""},  // closing the window ends it, as `quit` would
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    RecordingVerbs verbs;
    std::ostringstream out, err;
    std::istringstream in(c.script);
    FrameLoop loop(rt(), &verbs);
    loop.RunScript(runner_, in, "s", out, err);
    int ticks = 0;
    while (loop.Tick() && ticks < 100) {
      ++ticks;
      if (c.closeWindowAfterFirstFrame) verbs.open = false;
    }
    EXPECT_EQ(ticks, c.ticks);
    EXPECT_EQ(loop.ExitCode(), c.exitCode);
    EXPECT_EQ(err.str(), c.err);
  }
}

TEST_F(FrameLoopTest, AWaitUntilStepsTillItHoldsOrFailsWithItsLineAtTheLimit) {
  int frame = 0;
  // Added once for both cases. It captures `frame` by reference, so resetting the variable is
  // enough to start again. The empty return value means no error, and the text of the last lambda
  // is used only when the limit is reached.
  runner_.Add("until", [&frame](std::string_view args, ScriptContext& ctx) -> std::string {
    const int at = std::stoi(std::string(args));
    ctx.WaitUntil([&frame, at] { return frame >= at; }, 5, [] { return std::string("too late"); });
    return {};
  });
  for (int at : {3, 9}) {
    SCOPED_TRACE(at);
    frame = 0;
    std::ostringstream out, err;
    std::istringstream in("say start\nuntil " + std::to_string(at) + "\nsay done\n");
    FrameLoop loop(rt(), nullptr);  // headless: only the runtime's step
    loop.RunScript(runner_, in, "w", out, err);
    // The condition first holds once three ticks are counted, so waiting for 3 ends there, while
    // waiting for 9 is cut off at 5.
    while (loop.Tick())
      ++frame;
    if (at == 3) {
      EXPECT_EQ(frame, 3);
      EXPECT_EQ(out.str(), "start\ndone\n");
      EXPECT_EQ(loop.ExitCode(), 0);
    } else {
      EXPECT_EQ(frame, 5) << "the limit";
      EXPECT_EQ(err.str(), "w:2: too late\n");
      EXPECT_EQ(loop.ExitCode(), 2);
    }
  }
}

TEST_F(FrameLoopTest, PlayStepsRealTimeCappedAndEndsWhenTheWindowCloses) {
  FrameLoop loop(rt(), &verbs_);
  // With no script given, Tick plays in real time.
  EXPECT_TRUE(loop.Tick());
  EXPECT_EQ(verbs_.steps.back(), 0.0) << "the first frame has no time before it";
  // Sleeps for longer than kMaxStep, so the measured time has to be cut to it.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_TRUE(loop.Tick());
  EXPECT_DOUBLE_EQ(verbs_.steps.back(), FrameLoop::kMaxStep);
  verbs_.open = false;
  verbs_.calls.clear();
  // HandleEvents reports the closed window, and Tick returns false before any other verb is
  // called.
  EXPECT_FALSE(loop.Tick());
  EXPECT_EQ(verbs_.calls, "E") << "a closed window is not stepped";
  EXPECT_EQ(loop.ExitCode(), 0);
}

}  // namespace
