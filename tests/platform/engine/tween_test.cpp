// Tweens of a transform's scale and of a float: eases, time modes, the first frame, completion
// and targets that go away.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "hook_recorder.h"
#include "platform/engine/runtime.h"
#include "platform/engine/tween.h"

namespace engine {
namespace {

using engine_test::Recorder;

class TweenTest : public engine_test::EngineTest {
 protected:
  Tweens& tweens() { return rt().GetTweens(); }
  // A float tween on `value`, owned by `owner`.
  TweenId FloatOf(const Tracked& owner, float& value, float to, double seconds,
                  TweenOptions options = {}) {
    // Both lambdas hold the float by reference, so it must outlive the tween, or at least the last
    // frame that steps it.
    return tweens().FloatTo(
        owner, [&value] { return value; }, [&value](float v) { value = v; }, to, seconds,
        std::move(options));
  }
};

struct EaseCase {
  Ease ease;
  float half;     // value at t = 0.5
  float highest;  // over the whole curve
  float lowest;
};

TEST_F(TweenTest, EasesStartAndEndExactlyAndBackEasesOvershootByTenPercent) {
  EXPECT_EQ(kBackOvershoot, 1.70158f);
  // With s = 1.70158, OutBack at half way is 1 - (s + 1) / 8 + s / 4 = 1 - 0.3376975 + 0.425395 =
  // 1.0876975. InBack is its mirror image, 1 minus that, or -0.0876975. OutQuad is 1 - 0.5 * 0.5 =
  // 0.75.
  const EaseCase cases[] = {
      {Ease::Linear, 0.5f, 1, 0},
      {Ease::OutQuad, 0.75f, 1, 0},
      {Ease::OutBack, 1.0876975f, 1.1000041f, 0},
      {Ease::InBack, -0.0876975f, 1, -0.1000041f},
  };
  for (const EaseCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    // The ends are compared exactly, without a tolerance, because a finished tween has to rest on
    // its end value.
    EXPECT_EQ(EaseValue(c.ease, 0), 0.0f);
    EXPECT_EQ(EaseValue(c.ease, 1), 1.0f);
    EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.half, 1e-6);
    // The bounds start the wrong way round so that the samples set them. Steps of 0.0001 miss a
    // smooth peak by far less than the tolerance of 1e-5.
    float hi = 0, lo = 1;
    for (int i = 0; i <= 10000; ++i) {
      float v = EaseValue(c.ease, i / 10000.0f);
      hi = std::max(hi, v);
      lo = std::min(lo, v);
    }
    EXPECT_NEAR(hi, c.highest, 1e-5);
    EXPECT_NEAR(lo, c.lowest, 1e-5);
  }
}

TEST_F(TweenTest, DefaultIsOutQuadOnGameTimeAndCompletesOnceOnTheEndValue) {
  TweenOptions defaults;
  EXPECT_EQ(defaults.ease, Ease::OutQuad);
  EXPECT_EQ(defaults.time, TimeMode::Game);

  Object* o = rt().CreateObject("O");
  float value = 0;
  int done = 0;
  // A value the tween never takes, so the later check also shows that the callback wrote it.
  float valueAtDone = -1;
  TweenOptions options;
  options.onComplete = [&] {
    ++done;
    // Reads the float inside the callback, which shows that the end value is set before completion
    // is reported.
    valueAtDone = value;
  };
  FloatOf(*o, value, 2, 1.0, std::move(options));
  Frames(1);  // the start value's frame
  Frames(30);
  // 30 of the 60 frames in a second is half way, where OutQuad gives 0.75, so the value is 1.5.
  EXPECT_NEAR(value, 2 * 0.75f, 1e-5);
  Frames(29);
  EXPECT_LT(value, 2);
  EXPECT_EQ(done, 0);
  Frames(1);
  EXPECT_EQ(value, 2.0f);
  EXPECT_EQ(valueAtDone, 2.0f);
  // Further frames show that completion is not reported again.
  Frames(10);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(tweens().Count(), 0u);
}

TEST_F(TweenTest, StartValueIsSeenForTheFirstFrame) {
  // Made inside a frame's per-frame hook, or between frames as input handling is.
  for (bool insideFrame : {true, false}) {
    SCOPED_TRACE(insideFrame ? "made in a frame" : "made between frames");
    // A fresh runtime for each pass, so the frame number tested in the hook does not depend on the
    // pass before.
    MakeRuntime();
    Object* o = rt().CreateObject("O");
    o->transform.localScale = {0.5f, 0.5f, 0.5f};
    Frames(3);
    if (insideFrame) {
      o->Add<Recorder>("r")->on = [&](std::string_view hook) {
        // The frame number limits the hook to a single tween. Starting one in each frame would
        // keep replacing the one that runs.
        if (hook == "frame" && rt().Time().frameCount == 5) tweens().ScaleTo(*o, Vec3::One(), 0.5);
      };
      Frames(1);
    } else {
      rt().Input([&] { tweens().ScaleTo(*o, Vec3::One(), 0.5); });
    }
    // This frame must still show 0.5, and only the next one may move the scale.
    Frames(1);
    EXPECT_EQ(o->transform.localScale, (Vec3{0.5f, 0.5f, 0.5f}));
    Frames(1);
    EXPECT_GT(o->transform.localScale.x, 0.5f);
    // The hook refers to locals of this pass, so it is cleared before they go out of scope. The
    // pass between frames adds no recorder, hence the null check.
    if (auto* r = o->Get<Recorder>()) r->on = nullptr;
  }
}

struct ScaleCase {
  Ease ease;
  float from, to;
  bool passesBeyondTheEnd;  // out-back overshoots the end; in-back first moves away from it
};

TEST_F(TweenTest, ScaleTweenLandsExactlyOnItsEndValue) {
  const ScaleCase cases[] = {
      {Ease::OutBack, 0.7f, 1, true},
      {Ease::InBack, 1, 0, true},
      {Ease::OutQuad, 0.3f, 1, false},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    Object* o = rt().CreateObject("O");
    o->transform.localScale = {c.from, c.from, c.from};
    int done = 0;
    TweenOptions options;
    options.ease = c.ease;
    options.time = TimeMode::Unscaled;
    options.onComplete = [&] { ++done; };
    tweens().ScaleTo(*o, {c.to, c.to, c.to}, 0.3, std::move(options));
    float lo = c.from, hi = c.from;
    // 0.3 seconds take 18 frames after the start value's frame. The rest of the 40 show that the
    // scale stays put once the tween is done.
    for (int f = 0; f < 40; ++f) {
      Frames(1);
      lo = std::min(lo, o->transform.localScale.x);
      hi = std::max(hi, o->transform.localScale.x);
      EXPECT_EQ(o->transform.localScale.x, o->transform.localScale.z);
    }
    EXPECT_EQ(o->transform.localScale, (Vec3{c.to, c.to, c.to}));
    EXPECT_EQ(done, 1);
    // InBack runs from 1 down to 0 and first dips to about -0.1, which lifts the scale to about
    // 1.1, so it is measured against the start. The other cases grow, so they are measured against
    // the end.
    bool beyond = c.ease == Ease::InBack ? hi > c.from : hi > c.to;
    EXPECT_EQ(beyond, c.passesBeyondTheEnd) << "lowest " << lo << " highest " << hi;
    if (c.ease == Ease::InBack) {
      // Set below the peak of about 1.1, since whole frames need not hit the peak itself.
      EXPECT_GT(hi, 1.05f);
    }
    rt().Destroy(o);
    Frames(1);
  }
}

TEST_F(TweenTest, GameTimeAndUnscaledTimeTweensFollowTheirOwnClock) {
  Object* o = rt().CreateObject("O");
  float game = 0, real = 0;
  int gameDone = 0, realDone = 0;
  TweenOptions g;
  g.onComplete = [&] { ++gameDone; };
  FloatOf(*o, game, 1, 1.0, std::move(g));
  TweenOptions u;
  u.time = TimeMode::Unscaled;
  u.onComplete = [&] { ++realDone; };
  FloatOf(*o, real, 1, 1.0, std::move(u));

  // Real time runs at twice the game time here.
  for (int f = 0; f < 30; ++f)
    rt().Step(1.0 / 60, 1.0 / 30);
  // 30 steps of 1/30 add up to the full second, but the first step only shows the start value, so
  // completion falls on step 31.
  EXPECT_EQ(realDone, 0);
  rt().Step(1.0 / 60, 1.0 / 30);
  EXPECT_EQ(realDone, 1);
  EXPECT_EQ(real, 1.0f);
  // Game time has advanced only half as far by now, so this tween is still under way.
  EXPECT_LT(game, 1.0f);
  for (int f = 0; f < 29; ++f)
    rt().Step(1.0 / 60, 1.0 / 30);
  // 60 steps have run, of which 59 count towards the game second because of the start value's
  // frame. Step 61 completes it.
  EXPECT_EQ(gameDone, 0);
  rt().Step(1.0 / 60, 1.0 / 30);
  EXPECT_EQ(gameDone, 1);
  EXPECT_EQ(game, 1.0f);
}

TEST_F(TweenTest, TweenWhoseTargetIsDestroyedIsDroppedWithoutItsCallback) {
  Object* scaled = rt().CreateObject("Scaled");
  Object* holder = rt().CreateObject("Holder");
  Recorder* owner = holder->Add<Recorder>("owner");
  int callbacks = 0;
  TweenOptions a;
  a.onComplete = [&] { ++callbacks; };
  tweens().ScaleTo(*scaled, {3, 3, 3}, 0.5, std::move(a));
  // Counts calls of the setter, which must stop with its owner because a setter may write to
  // memory that the owner held.
  int sets = 0;
  TweenOptions b;
  b.onComplete = [&] { ++callbacks; };
  tweens().FloatTo(
      *owner, [] { return 0.0f; }, [&](float) { ++sets; }, 1, 0.5, std::move(b));
  Frames(10);
  EXPECT_EQ(tweens().Count(), 2u);
  rt().Destroy(scaled);
  rt().RemoveComponentNow(owner);
  // Taken after the removal, as the frames before it have already called the setter.
  int setsBefore = sets;
  // 60 frames are a full second, well past the 0.5 seconds after which both callbacks would have
  // been due.
  Frames(60);
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(sets, setsBefore);
  EXPECT_EQ(tweens().Count(), 0u);
}

TEST_F(TweenTest, NewScaleTweenReplacesTheRunningOneAndKillEndsWithoutCallback) {
  Object* o = rt().CreateObject("O");
  int first = 0, second = 0, killed = 0;
  TweenOptions a;
  a.onComplete = [&] { ++first; };
  TweenId firstId = tweens().ScaleTo(*o, {2, 2, 2}, 0.5, std::move(a));
  Frames(5);
  TweenOptions b;
  b.onComplete = [&] { ++second; };
  // A second scale tween on the same object ends the first without its callback. The float tween
  // started below has the same owner but runs beside it, so sharing an owner alone replaces
  // nothing.
  TweenId secondId = tweens().ScaleTo(*o, {0, 0, 0}, 0.5, std::move(b));
  EXPECT_FALSE(tweens().IsRunning(firstId));
  EXPECT_TRUE(tweens().IsRunning(secondId));
  float value = 0;
  TweenOptions c;
  c.onComplete = [&] { ++killed; };
  TweenId k = FloatOf(*o, value, 1, 0.5, std::move(c));
  Frames(5);
  tweens().Kill(k);
  // Kill leaves the float where it was rather than moving it on to the end value, so this reading
  // must still hold 60 frames later.
  float stopped = value;
  Frames(60);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(killed, 0);
  EXPECT_EQ(value, stopped);
  EXPECT_EQ(o->transform.localScale, (Vec3{0, 0, 0}));
}

}  // namespace
}  // namespace engine
