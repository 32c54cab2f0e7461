// The light of the hour: which phase each time of day is in, and how sky and sunlight move.
#include "app/desktop/day_light.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/services/device_clock.h"

namespace {

using desktop::DayLightAt;
using desktop::DayPhase;

// An unweighted mean of the three channels, with alpha left out. The bounds it is held to, such as
// 0.15 and 0.7, are therefore fractions of full white.
float Brightness(const engine::Color& c) {
  return (c.r + c.g + c.b) / 3;
}

TEST(DayLight, EachHourFallsInItsPhase) {
  // Each phase owns its first hour, so the rows test both sides of the borders: 4.99 is still
  // Night and 5 is Dawn. Hours outside one day wrap round: 24 + 12 counts as 12, -1 as 23 and -12
  // as 12.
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
  // NaN compares false with every bound, so it needs an outcome of its own; the expected one is
  // Day.
  EXPECT_EQ(DayLightAt(std::numeric_limits<double>::quiet_NaN()).phase, DayPhase::Day);
}

TEST(DayLight, SunlightRisesThroughDawnAndFallsThroughDuskWithAGlowBetween) {
  EXPECT_EQ(DayLightAt(12).daylight, 1.0f);
  EXPECT_LT(Brightness(DayLightAt(1).sky), 0.15f);
  EXPECT_GT(Brightness(DayLightAt(12).sky), 0.7f);
  float last = DayLightAt(5).daylight;
  // The mirror hour 25 - h takes dawn's 5 to 7 onto dusk's 20 to 18, so h = 5.1 is checked against
  // 19.9.
  for (double h = 5.1; h < 7; h += 0.1) {
    const float now = DayLightAt(h).daylight;
    EXPECT_GE(now, last) << h;
    last = now;
    // Dusk runs dawn backwards.
    EXPECT_NEAR(DayLightAt(25 - h).daylight, now, 1e-4) << h;
  }
  const desktop::DayLight glow = DayLightAt(6);  // mid-dawn: the sun on the horizon
  EXPECT_GT(glow.sky.r, glow.sky.b + 0.3f) << "a warm horizon";
  EXPECT_GT(glow.zenith.b, glow.zenith.r) << "under a sky still blue above";
  EXPECT_GT(glow.glow.a, 0.5f);
  const engine::Color noon = DayLightAt(12).sky;
  EXPECT_GT(noon.b, noon.r);
  EXPECT_EQ(DayLightAt(12).glow.a, 0.0f);
}

// Moonlight lets the land be seen without a torch, and a torch (its light 14 at its own cell,
// 0.85 of full) still outshines it clearly, in every colour.
TEST(DayLight, TheMoonLightsTheNightWellBelowATorch) {
  const desktop::DayLight night = DayLightAt(22);
  EXPECT_GE(night.daylight, 0.3f);
  // The strongest tint channel bounds the other two, so one comparison covers every colour. The
  // limit is 0.85 * 0.6 = 0.51 of full light.
  const float brightest = night.daylight * std::max({night.tint.r, night.tint.g, night.tint.b});
  EXPECT_LT(brightest, 0.85f * 0.6f);
  EXPECT_GT(night.tint.b, night.tint.r) << "a blue light";
  EXPECT_EQ(night.stars, 1.0f);
  EXPECT_EQ(DayLightAt(12).stars, 0.0f);
  EXPECT_LT(Brightness(night.zenith), Brightness(night.sky)) << "darker overhead";
}

TEST(DayLight, TheSunRisesInTheEastAndTheMoonIsUpWhileItIsDown) {
  EXPECT_NEAR(DayLightAt(6).sun.y, 0, 1e-5);
  EXPECT_GT(DayLightAt(6).sun.x, 0.99f) << "east";
  EXPECT_LT(DayLightAt(18).sun.x, -0.99f) << "west";
  EXPECT_GT(DayLightAt(12).sun.y, 0.8f);
  // The moon is taken as the point opposite the sun, so its height is -sun.y. For a unit vector,
  // more than 0.5 means over 30 degrees above the horizon.
  for (double h : {21.0, 22.0, 0.0, 3.0})
    EXPECT_GT(-DayLightAt(h).sun.y, 0.5f) << h << ": the moon stands high";
  for (double h : {0.0, 7.5, 15.0, 22.0}) {
    const desktop::DayLight l = DayLightAt(h);
    EXPECT_NEAR(l.sun.Length(), 1, 1e-5) << h;
    EXPECT_NEAR(l.sun.Dot(l.pole), 0, 1e-5) << h << ": the sky turns about its pole";
  }
}

// A bad text records a failure and still yields a default time, because gtest's fatal ASSERT
// macros cannot be used in a function that returns a value.
services::LocalTime At(const char* text) {
  const std::optional<services::ClockSetting> t = services::ParseClockTime(text);
  EXPECT_TRUE(t) << text;
  return t ? services::MakeLocalTime(t->utcSeconds, t->nanosecond, t->utcOffsetSeconds)
           : services::LocalTime{};
}

TEST(DayLight, TheTimeOfDaySettingPicksTheClockAlwaysDayOrACycle) {
  using desktop::HoursOfDay;
  const services::LocalTime evening = At("2024-03-15T22:15:00+02:00");
  // The first argument is a fixed hour, and -1 leaves the choice to the setting. The local hour
  // counts, not UTC: 22:15 at +02:00 gives 22 + 15/60 = 22.25.
  EXPECT_DOUBLE_EQ(HoursOfDay(-1, desktop::kTimeOfDayClock, &evening), 22.25);
  EXPECT_DOUBLE_EQ(HoursOfDay(-1, desktop::kTimeOfDayAlwaysDay, &evening), 12);
  EXPECT_DOUBLE_EQ(HoursOfDay(7.5f, desktop::kTimeOfDayAlwaysDay, &evening), 7.5)
      << "a fixed time of day wins";
  EXPECT_DOUBLE_EQ(HoursOfDay(-1, desktop::kTimeOfDayClock, nullptr), 12) << "no clock: noon";
  // A day of 20 minutes: midnight at every twentieth minute of the local day, noon halfway.
  struct Case {
    const char* clock;
    double hours;
  } cycle[] = {{"2024-03-15T00:00:00+02:00", 0},    {"2024-03-15T00:05:00+02:00", 6},
               {"2024-03-15T00:10:00+02:00", 12},   {"2024-03-15T22:15:00+02:00", 18},
               {"2024-03-15T22:15:30-05:00", 18.6}, {"1969-12-31T23:55:00+00:00", 18}};
  // 22:15 is minute 1335 of the local day; 1335 mod 20 leaves 15, and 15/20 of 24 hours is 18.
  // Thirty seconds more make 15.5/20, or 18.6. The 1969 row has a negative UTC second count and
  // must still land on 18.
  for (const Case& c : cycle) {
    const services::LocalTime t = At(c.clock);
    EXPECT_NEAR(HoursOfDay(-1, 20, &t), c.hours, 1e-9) << c.clock;
  }
  // It runs on: a second of the clock is 72 seconds of the world's day.
  const services::LocalTime a = At("2024-03-15T00:01:00+02:00"),
                            b = At("2024-03-15T00:01:01+02:00");
  // A cycle of 20 minutes is 1200 seconds, and 86400 / 1200 = 72.
  EXPECT_NEAR((HoursOfDay(-1, 20, &b) - HoursOfDay(-1, 20, &a)) * 3600, 72, 1e-6);
}

}  // namespace
