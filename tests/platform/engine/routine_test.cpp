// Routines hosted by components (waits in game time, real time and frames; stopping with the
// host) and timed calls of registered methods by name.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "hook_recorder.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"
#include "platform/engine/routine.h"
#include "platform/engine/runtime.h"

namespace engine {
namespace {

using engine_test::HookLog;
using engine_test::Seq;
using engine_test::TakeHooks;

enum class Wait { Game, Real, Frames };

class Runner : public Component {
 public:
  // Writes "label.begin", waits, then writes "label.end@<frame>". `token` lives as long as the
  // routine's frame does.
  Routine Waiter(Wait kind, double amount, std::string label, std::shared_ptr<int> token) {
    // Written before any co_await, so its presence shows that the routine was really started and
    // not just created.
    HookLog().push_back(label + ".begin");
    if (kind == Wait::Game) {
      co_await WaitSeconds{amount};
    } else if (kind == Wait::Real) {
      co_await WaitRealSeconds{amount};
    } else {
      // One suspension per pass: an amount of 3 waits through three frames, and 0 would not
      // suspend at all.
      for (int i = 0; i < amount; ++i)
        co_await WaitFrame{};
    }
    HookLog().push_back(label + ".end@" + std::to_string(Rt().Time().frameCount));
    (void)token;
  }
  // Starts `count` more routines when it resumes.
  Routine Spawner(int count) {
    // The wait moves the loop below into a later frame, so the new routines are added while the
    // runtime is busy resuming this one.
    co_await WaitFrame{};
    for (int i = 0; i < count; ++i) {
      RunRoutine(Waiter(Wait::Frames, 1, "child" + std::to_string(i), nullptr));
    }
  }
  void Ping() { HookLog().push_back("ping@" + std::to_string(Rt().Time().frameCount)); }
  void Pong() { HookLog().push_back("pong@" + std::to_string(Rt().Time().frameCount)); }
};

class RoutineTest : public engine_test::EngineTest {
 protected:
  void SetUp() override {
    // CallLater and IsCallPending take method names as strings, so both methods are registered
    // under the names the tests use. Registration comes before the base set-up.
    Registry::Get()
        .Add<Runner>("Runner")
        .Method("Ping", &Runner::Ping)
        .Method("Pong", &Runner::Pong);
    EngineTest::SetUp();
  }
  // Steps with real time running at twice the game time, so the two kinds of wait differ.
  void Step() { rt().Step(1.0 / 60, 1.0 / 30); }
};

// endFrame is the number of steps after the start at which the end is logged. It equals the frame
// count in the label only because every case starts on a new runtime.
struct WaitCase {
  Wait kind;
  double amount;
  uint64_t endFrame;
};

TEST_F(RoutineTest, WaitsResumeInTheFrameTheirTimeIsUp) {
  // A step adds 1/60 s of game time and 1/30 s of real time. Half a game second thus takes 30
  // steps, while 0.25 real seconds is 7.5 steps and ends in the 8th. A wait of zero still gives up
  // one frame, and a wait of exactly one step ends in the first.
  const WaitCase cases[] = {
      {Wait::Game, 1.0, 60}, {Wait::Game, 0.5, 30},     {Wait::Real, 1.0, 30},
      {Wait::Real, 0.25, 8}, {Wait::Frames, 1, 1},      {Wait::Frames, 3, 3},
      {Wait::Game, 0.0, 1},  {Wait::Game, 1.0 / 60, 1},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " " + std::to_string(c.amount));
    MakeRuntime();
    Runner* host = rt().CreateObject("Host")->Add<Runner>();
    host->RunRoutine(host->Waiter(c.kind, c.amount, "r", nullptr));
    // It runs to its first wait at once.
    EXPECT_EQ(TakeHooks(), (Seq{"r.begin"}));
    // Runs one step fewer than needed, so the empty log that follows catches a wait that ends
    // early. For an endFrame of 1 the loop does nothing.
    for (uint64_t f = 1; f < c.endFrame; ++f)
      Step();
    EXPECT_EQ(TakeHooks(), Seq{});
    Step();
    EXPECT_EQ(TakeHooks(), (Seq{"r.end@" + std::to_string(c.endFrame)}));
  }
}

// Every stop function receives the whole setup and uses the part it needs, which lets one test
// body cover all the ways a routine can end.
struct StopCase {
  const char* name;
  std::function<void(Runtime&, Object& parent, Object& host, Runner& runner)> stop;
};

TEST_F(RoutineTest, RoutineStopsForGoodWhenItsHostGoesAway) {
  const StopCase cases[] = {
      {"host deactivated and at once reactivated",
       [](Runtime&, Object&, Object& host, Runner&) {
         // Switching back on without a step in between shows that deactivation ends the routine at
         // once. A mere check of the active state at the next step would miss it.
         host.SetActive(false);
         host.SetActive(true);
       }},
      {"parent deactivated",
       [](Runtime&, Object& parent, Object&, Runner&) { parent.SetActive(false); }},
      {"host destroyed", [](Runtime& rt, Object&, Object& host, Runner&) { rt.Destroy(&host); }},
      {"parent destroyed",
       [](Runtime& rt, Object& parent, Object&, Runner&) { rt.Destroy(&parent); }},
      {"component destroyed",
       [](Runtime& rt, Object&, Object&, Runner& runner) { rt.Destroy(&runner); }},
      {"component removed now",
       [](Runtime& rt, Object&, Object&, Runner& runner) { rt.RemoveComponentNow(&runner); }},
      {"stopped by its host",
       [](Runtime&, Object&, Object&, Runner& runner) { runner.StopRoutines(); }},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    MakeRuntime();
    Object* parent = rt().CreateObject("Parent");
    Object* host = rt().CreateObject("Host", parent);
    Runner* runner = host->Add<Runner>();
    // The same wait on an unrelated object must survive each stop, which proves that only the
    // host's routines are affected.
    Runner* bystander = rt().CreateObject("Other")->Add<Runner>();
    auto token = std::make_shared<int>(0);
    // The token is moved into the routine, leaving the coroutine frame as its sole owner. The weak
    // pointer therefore expires exactly when that frame is destroyed.
    std::weak_ptr<int> frameAlive = token;
    runner->RunRoutine(runner->Waiter(Wait::Game, 1.0, "gone", std::move(token)));
    bystander->RunRoutine(bystander->Waiter(Wait::Game, 1.0, "other", nullptr));
    TakeHooks();
    // Ten steps are 1/6 s of game time, so both routines are stopped or left alone in the middle
    // of their one-second wait.
    for (int f = 0; f < 10; ++f)
      Step();
    c.stop(rt(), *parent, *host, *runner);
    // This brings the total to 120 steps, twice the wait, so a routine that was only delayed would
    // still show up in the log.
    for (int f = 0; f < 110; ++f)
      Step();
    EXPECT_EQ(TakeHooks(), (Seq{"other.end@60"}));
    EXPECT_TRUE(frameAlive.expired()) << "the stopped routine's frame is freed";
  }
}

TEST_F(RoutineTest, RoutineDoesNotStartOnAnInactiveHost) {
  Object* host = rt().CreateObject("Host");
  Runner* runner = host->Add<Runner>();
  // The host must be inactive before RunRoutine is called; the case of a running routine losing
  // its host is covered above.
  host->SetActive(false);
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> frameAlive = token;
  runner->RunRoutine(runner->Waiter(Wait::Frames, 1, "r", std::move(token)));
  // Checked before any step: a refused routine is freed right away and not kept for a later
  // activation.
  EXPECT_TRUE(frameAlive.expired());
  host->SetActive(true);
  Frames(3);
  EXPECT_EQ(TakeHooks(), Seq{});
  EXPECT_TRUE(Log::Contains("Host"));
}

TEST_F(RoutineTest, RoutinesStartedByAResumingRoutineRunToo) {
  Runner* host = rt().CreateObject("Host")->Add<Runner>();
  // Forty routines are added during a single resume, enough to make a growing container move its
  // elements if the runtime keeps its routines in one.
  host->RunRoutine(host->Spawner(40));
  Frames(1);
  Seq begun = TakeHooks();
  // Exactly 40 entries means all children began in frame 1 and none ended there. A child waiting
  // one frame is not resumed in the frame that started it.
  ASSERT_EQ(begun.size(), 40u);
  EXPECT_EQ(begun.front(), "child0.begin");
  Frames(1);
  Seq ended = TakeHooks();
  ASSERT_EQ(ended.size(), 40u);
  EXPECT_EQ(ended.back(), "child39.end@2");
}

TEST_F(RoutineTest, TimedCallRunsOnceWhenDue) {
  Runner* host = rt().CreateObject("Host")->Add<Runner>();
  host->CallLater("Ping", 0.5);
  EXPECT_TRUE(host->IsCallPending("Ping"));
  // 29 frames are just short of 0.5 s, which is reached in frame 30.
  Frames(29);
  EXPECT_EQ(TakeHooks(), Seq{});
  // Running on to frame 60 leaves room for a second period, so a call that repeated would be
  // logged twice.
  Frames(31);
  EXPECT_EQ(TakeHooks(), (Seq{"ping@30"}));
  EXPECT_FALSE(host->IsCallPending("Ping"));
}

TEST_F(RoutineTest, CancelStopsEveryPendingCallOfThatNameOnly) {
  Runner* host = rt().CreateObject("Host")->Add<Runner>();
  Runner* other = rt().CreateObject("Other")->Add<Runner>();
  host->CallLater("Ping", 0.5);
  host->CallLater("Ping", 1.0);
  host->CallLater("Pong", 0.5);
  other->CallLater("Ping", 0.25);
  // Removes both of this host's Ping calls, but neither its Pong nor the Ping of the other
  // component.
  host->CancelCalls("Ping");
  EXPECT_FALSE(host->IsCallPending("Ping"));
  EXPECT_TRUE(host->IsCallPending("Pong"));
  EXPECT_TRUE(other->IsCallPending("Ping"));
  // 90 frames pass the latest cancelled call, which was due in frame 60. The survivors arrive at
  // 0.25 s (frame 15) and 0.5 s (frame 30).
  Frames(90);
  EXPECT_EQ(TakeHooks(), (Seq{"ping@15", "pong@30"}));
}

TEST_F(RoutineTest, TimedCallIsDroppedWithItsHostAndRefusedForUnknownMethods) {
  Object* o = rt().CreateObject("Host");
  Runner* host = o->Add<Runner>();
  // The name is checked when the call is requested, not when it falls due: nothing becomes pending
  // and the log names the method.
  host->CallLater("Shout", 0.1);
  EXPECT_FALSE(host->IsCallPending("Shout"));
  EXPECT_TRUE(Log::Contains("Shout"));
  host->CallLater("Ping", 0.5);
  // The host goes in frame 10 and the run ends in frame 60, well past the due frame 30.
  Frames(10);
  rt().Destroy(o);
  Frames(50);
  EXPECT_EQ(TakeHooks(), Seq{});
}

}  // namespace
}  // namespace engine
