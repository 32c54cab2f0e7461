/*
 * Checks the range test and the delayed actions of Utils. The delayed actions are routines run by
 * a host component, so the tests step game time and real time and look at when, or whether, the
 * action takes effect.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "common/runtime_fixture.h"
#include "frame/utils.h"
#include "platform/engine/log.h"

namespace {

TEST(Utils, IsBeetweenIncludesBoundsInEitherOrder) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  // The bounds may come in either order and both count as inside, even when they are equal. A NaN
  // in any of the three places gives false.
  struct Case {
    float param, a, b;
    bool inside;
  } cases[] = {
      {5, 10, 0, true},    {5, 0, 10, true},   {10, 10, 0, true},  {0, 10, 0, true},
      {11, 0, 10, false},  {-1, 10, 0, false}, {3, 3, 3, true},    {nan, 0, 10, false},
      {5, nan, 10, false}, {5, 0, nan, false}, {-2, -1, -3, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utils::isBeetween(c.param, c.a, c.b), c.inside)
        << c.param << " " << c.a << " " << c.b;
  }
}

class DelayedActions : public testing_support::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    host = rt().CreateObject("Host")->Add<engine::Component>();
    target = rt().CreateObject("Target");
  }
  // Runs the routines; it sits on a different object from the target, so the host can go inactive
  // without touching the target's own flag.
  engine::Component* host = nullptr;
  engine::Object* target = nullptr;
};

TEST_F(DelayedActions, SetActiveDelayActsAfterTheGameTimeWait) {
  Utils::SetActiveDelay(target, host, false, 2);
  Seconds(1.9);
  EXPECT_TRUE(target->IsActive());
  Seconds(0.1);
  EXPECT_FALSE(target->IsActive());
}

TEST_F(DelayedActions, ActionDiesWithItsHost) {
  engine::Component* leaving = rt().CreateObject("Leaving")->Add<engine::Component>();
  engine::Object* second = rt().CreateObject("Second");
  Utils::SetActiveDelay(target, host, false, 2);
  Utils::SetActiveDelay(second, leaving, false, 2);
  // Both waits are half done when one host is deactivated and the other destroyed.
  Seconds(1);
  host->Owner().SetActive(false);
  rt().Destroy(&leaving->Owner());
  Seconds(0.5);
  host->Owner().SetActive(true);  // does not bring the action back
  // A wait that had only been paused would need one more second, so two seconds would show it
  // resuming.
  Seconds(2);
  EXPECT_TRUE(target->IsActive()) << "host deactivated";
  EXPECT_TRUE(second->IsActive()) << "host destroyed";
}

TEST_F(DelayedActions, RealTimeWaitsIgnoreTheGameClock) {
  int gameTimeCalls = 0, realTimeCalls = 0;
  host->RunRoutine(Utils::delayCoroutine(std::function<void()>([&] { ++gameTimeCalls; }), 1));
  host->RunRoutine(
      Utils::delayCoroutineRealtime(std::function<void()>([&] { ++realTimeCalls; }), 1));
  // One step more than the 60 that make a second, so rounding in the sum cannot leave the wait
  // just short.
  for (int i = 0; i < 61; ++i)
    rt().Step(0, 1.0 / 60);  // real time runs, game time stands still
  EXPECT_EQ(realTimeCalls, 1);
  EXPECT_EQ(gameTimeCalls, 0);
  for (int i = 0; i < 61; ++i)
    rt().Step(1.0 / 60, 0);
  EXPECT_EQ(gameTimeCalls, 1);
  EXPECT_EQ(realTimeCalls, 1);
}

TEST_F(DelayedActions, EmptyActionIsReportedWhenTheWaitEnds) {
  // The empty function is accepted at the start; the message comes only after the half second,
  // between the checks at 0.4 and 0.6.
  host->RunRoutine(Utils::delayCoroutine({}, 0.5));
  Seconds(0.4);
  EXPECT_EQ(engine::Log::Count(), 0u);
  Seconds(0.2);
  EXPECT_TRUE(engine::Log::Contains("without an action"));
}

TEST_F(DelayedActions, DelayActiveRunsOnlyOnceStarted) {
  engine::Routine pending = Utils::DelayActive(target, false, 0.5);
  Seconds(1);
  EXPECT_TRUE(target->IsActive());
  // The wait counts from here, not from the creation of the routine: the second that has already
  // passed does not shorten it.
  host->RunRoutine(std::move(pending));
  Seconds(0.5);
  EXPECT_FALSE(target->IsActive());
}

}  // namespace
