// The light of the hour: which phase each time of day is in, and how sky and sunlight move.
#include "app/desktop/day_light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using desktop::DayLightAt;
using desktop::DayPhase;

float Brightness(const engine::Color& c) {
  return (c.r + c.g + c.b) / 3;
}

TEST(DayLight, EachHourFallsInItsPhase) {
  struct Case {
    double hours;
    DayPhase phase;
  } cases[] = {{0, DayPhase::Night},   {4.99, DayPhase::Night}, {5, DayPhase::Dawn},
               {6.5, DayPhase::Dawn},  {7, DayPhase::Day},      {12, DayPhase::Day},
               {17.99, DayPhase::Day}, {18, DayPhase::Dusk},    {19.9, DayPhase::Dusk},
               {20, DayPhase::Night},  {23.9, DayPhase::Night}, {24 + 12, DayPhase::Day},
               {-1, DayPhase::Night},  {-12, DayPhase::Day}};
  for (const Case& c : cases)
    EXPECT_EQ(DayLightAt(c.hours).phase, c.phase) << c.hours;
  EXPECT_STREQ(desktop::DayPhaseName(DayLightAt(19).phase), "dusk");
  EXPECT_EQ(DayLightAt(std::numeric_limits<double>::quiet_NaN()).phase, DayPhase::Day);
}

TEST(DayLight, SunlightRisesThroughDawnAndFallsThroughDuskWithAGlowBetween) {
  EXPECT_EQ(DayLightAt(12).daylight, 1.0f);
  EXPECT_LT(DayLightAt(1).daylight, 0.2f);
  EXPECT_LT(Brightness(DayLightAt(1).sky), 0.1f);
  EXPECT_GT(Brightness(DayLightAt(12).sky), 0.7f);
  float last = DayLightAt(5).daylight;
  for (double h = 5.1; h < 7; h += 0.1) {
    const float now = DayLightAt(h).daylight;
    EXPECT_GE(now, last) << h;
    last = now;
    // Dusk runs dawn backwards.
    EXPECT_NEAR(DayLightAt(25 - h).daylight, now, 1e-4) << h;
  }
  const engine::Color glow = DayLightAt(6).sky;  // mid-dawn: the sun on the horizon
  EXPECT_GT(glow.r, glow.b + 0.3f);
  const engine::Color noon = DayLightAt(12).sky;
  EXPECT_GT(noon.b, noon.r);
}

}  // namespace
