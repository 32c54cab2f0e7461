// The seedable random source: one sequence per seed, and ranges that keep to their bounds.
#include "platform/engine/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <vector>

namespace engine {
namespace {

// Each round draws once from all four entry points, giving 800 floats per call, so two equal
// results mean the kinds of draw stay in step with each other too. Casting the raw 32-bit value to
// float loses low bits, but equal inputs still give equal floats.
std::vector<float> Draws(Random& r) {
  std::vector<float> out;
  for (int i = 0; i < 200; ++i) {
    out.push_back(static_cast<float>(r.NextU32()));
    out.push_back(r.Value());
    out.push_back(static_cast<float>(r.Range(-50, 50)));
    out.push_back(r.Range(-2.5f, 7.0f));
  }
  return out;
}

TEST(RandomTest, SameSeedGivesTheSameSequence) {
  Random a(1234), b(1234), c(1235);
  std::vector<float> first = Draws(a);
  EXPECT_EQ(first, Draws(b));
  EXPECT_NE(first, Draws(c));
  a.Seed(1234);
  EXPECT_EQ(Draws(a), first) << "reseeding starts the sequence over";
}

struct IntRange {
  int lo, hi;  // [lo, hi)
};

TEST(RandomTest, IntegerRangesKeepToTheirBoundsAndReachBothEnds) {
  // The cases hold negative, single-value and extreme ranges. Each width must fit an int, because
  // the size check below computes hi - lo.
  const IntRange cases[] = {
      {0, 2}, {-3, 4}, {5, 6}, {-1000, -990}, {INT_MIN, INT_MIN + 3}, {INT_MAX - 3, INT_MAX}};
  Random r(7);
  for (const IntRange& c : cases) {
    SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
    std::set<int> seen;
    // The widest case has 10 values, so 2000 draws make missing one of them practically
    // impossible.
    for (int i = 0; i < 2000; ++i) {
      int v = r.Range(c.lo, c.hi);
      ASSERT_GE(v, c.lo);
      ASSERT_LT(v, c.hi);
      seen.insert(v);
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(c.hi - c.lo)) << "every value comes up";
  }
  // The full int range stands apart because its width would overflow hi - lo. No lower check is
  // needed: no int lies below INT_MIN.
  for (int i = 0; i < 2000; ++i) {
    int v = r.Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
  }
  EXPECT_EQ(r.Range(4, 4), 4) << "an empty range gives its start";
  EXPECT_EQ(r.Range(4, 1), 4);
}

TEST(RandomTest, ValueAndFloatRangesKeepToTheirBounds) {
  Random r(99);
  // Starting at the wrong ends lets the first draw replace both.
  float lo = 1, hi = 0;
  for (int i = 0; i < 100000; ++i) {
    float v = r.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LT(v, 1.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    float f = r.Range(-10.0f, 0.1f);
    ASSERT_GE(f, -10.0f);
    ASSERT_LE(f, 0.1f);
  }
  EXPECT_LT(lo, 0.001f);
  EXPECT_GT(hi, 0.999f);
  EXPECT_EQ(r.Range(3.5f, 3.5f), 3.5f);
}

TEST(RandomTest, FloatRangeStaysWithinItsUpperBoundOnTheLargestDraw) {
  // Seed 13432082's first draw is one of the largest the generator makes, whose scaled value
  // rounds to exactly 1; lo + (hi - lo) * 1 can then round past hi.
  constexpr uint32_t kSeed = 13432082;
  // Floats just below 2^32 are 256 apart, so a draw from 0xFFFFFF80 (2^32 - 128) upward rounds to
  // 2^32. Without this check, a changed generator would let the test pass without reaching the
  // rounding case.
  ASSERT_GE(Random(kSeed).NextU32(), 0xFFFFFF80u);
  const float ranges[][2] = {{-10.0f, 0.1f}, {-10.0f, -0.7f}, {0.25f, 0.75f}};
  for (const auto& range : ranges) {
    SCOPED_TRACE(std::to_string(range[0]) + ".." + std::to_string(range[1]));
    Random r(kSeed);
    float v = r.Range(range[0], range[1]);
    EXPECT_LE(v, range[1]);
    EXPECT_GE(v, range[0]);
  }
}

}  // namespace
}  // namespace engine
