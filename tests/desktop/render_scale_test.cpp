// Dynamic resolution: the scale follows the frame rate, a second at a time.
#include "app/desktop/render_scale.h"

#include <gtest/gtest.h>

namespace {

using desktop::RenderScale;

// Shows frames at `fps` for `seconds` from `at`; returns the changes and moves `at` on.
int Play(RenderScale& s, double& at, double fps, double seconds) {
  int changes = 0;
  for (double end = at + seconds; at < end; at += 1 / fps)
    changes += s.Frame(at);
  return changes;
}

// Seconds of frames at `fps` until the scale changes (at most `limit`).
double UntilChange(RenderScale& s, double& at, double fps, double limit = 100) {
  const double from = at;
  for (; at < from + limit; at += 1 / fps)
    if (s.Frame(at)) break;
  return at - from;
}

TEST(RenderScale, StepsDownWhileFramesAreSlowButNeverBelowItsLowest) {
  RenderScale s(0.5f);
  double at = 0;
  Play(s, at, 60, 3);
  EXPECT_EQ(s.Scale(), 1) << "fast frames keep the whole resolution";
  EXPECT_EQ(Play(s, at, 20, 1.5), 1);
  EXPECT_FLOAT_EQ(s.Scale(), RenderScale::kStep);
  Play(s, at, 20, 1.5);
  EXPECT_EQ(s.Scale(), RenderScale::kStep) << "the second after a change is not judged";
  Play(s, at, 20, 20);
  EXPECT_EQ(s.Scale(), 0.5f);
  Play(s, at, 45, 20);
  EXPECT_EQ(s.Scale(), 0.5f) << "between the two rates the scale stays";
}

TEST(RenderScale, StepsUpAtTheDisplaysRateAndWaitsLongerAfterAStepUpThatFailed) {
  RenderScale s(0.5f);
  double at = 0;
  Play(s, at, 20, 30);
  ASSERT_EQ(s.Scale(), 0.5f);
  // A step up after five fast seconds (and the one after the change).
  EXPECT_NEAR(UntilChange(s, at, 60), 5, 1.1);
  EXPECT_NEAR(s.Scale(), 0.5f / RenderScale::kStep, 1e-4);
  // Too far: down again, and the next step up waits ten fast seconds.
  EXPECT_NEAR(UntilChange(s, at, 30), 2, 0.5);
  EXPECT_EQ(s.Scale(), 0.5f);
  EXPECT_NEAR(UntilChange(s, at, 60), 11, 0.5) << "the settling second and ten fast ones";
  // Stepping up ends on the whole resolution.
  Play(s, at, 60, 200);
  EXPECT_EQ(s.Scale(), 1);
}

TEST(RenderScale, APauseBetweenFramesIsNotASlowSecondAndTheLowestHolds) {
  RenderScale s(0.5f);
  double at = 0;
  Play(s, at, 60, 2);
  at += 30;  // the page was hidden
  Play(s, at, 60, 2);
  EXPECT_EQ(s.Scale(), 1);
  // A screen with one pixel per point allows no scale below one.
  RenderScale one(1);
  at = 0;
  EXPECT_EQ(Play(one, at, 10, 30), 0);
  EXPECT_EQ(one.Scale(), 1);
  // A raised lowest lifts the scale with it.
  Play(s, at, 10, 30);
  s.SetLowest(0.8f);
  EXPECT_EQ(s.Scale(), 0.8f);
  // A fixed scale stays, but within the lowest.
  s.Fix(1);
  EXPECT_EQ(Play(s, at, 10, 30), 0);
  EXPECT_EQ(s.Scale(), 1);
  s.Fix(0.2f);
  EXPECT_EQ(s.Scale(), 0.8f);
}

TEST(RenderScale, ResetGoesBackToTheWholeResolutionAndTheLowestKeepsAPixelAPoint) {
  RenderScale s(0.5f);
  double at = 0;
  Play(s, at, 20, 30);
  ASSERT_EQ(s.Scale(), 0.5f);
  s.Reset();
  EXPECT_EQ(s.Scale(), 1);
  Play(s, at, 20, 30);
  EXPECT_EQ(s.Scale(), 0.5f) << "the lowest is kept";
  EXPECT_EQ(desktop::LowestRenderScale(1), 0.5f);
  EXPECT_EQ(desktop::LowestRenderScale(2), 0.5f);
  EXPECT_FLOAT_EQ(desktop::LowestRenderScale(3), 1 / 3.0f);
}

}  // namespace
