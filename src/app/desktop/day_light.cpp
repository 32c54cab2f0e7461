#include "app/desktop/day_light.h"

#include <cmath>

#include "platform/services/device_clock.h"

namespace desktop {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The sky and its light at the three moments a twilight passes through.
struct Sky {
  engine::Color horizon, zenith, glow, tint;
  float daylight, stars;
};
constexpr Sky kDaySky{
    {0.64f, 0.80f, 0.95f, 1}, {0.36f, 0.58f, 0.91f, 1}, {1, 0.9f, 0.7f, 0}, {1, 1, 1, 1}, 1, 0};
// The sun on the horizon: a warm band low down under a sky still blue above.
constexpr Sky kGlowSky{{0.95f, 0.60f, 0.40f, 1},
                       {0.30f, 0.36f, 0.60f, 1},
                       {1, 0.55f, 0.25f, 0.9f},
                       {1, 0.86f, 0.74f, 1},
                       0.62f,
                       0};
// Moonlight: blue, about a third of a torch's, enough to see the land by.
constexpr Sky kNightSky{{0.07f, 0.10f, 0.20f, 1},
                        {0.01f, 0.02f, 0.06f, 1},
                        {0.3f, 0.3f, 0.5f, 0},
                        {0.62f, 0.72f, 1, 1},
                        0.42f,
                        1};

constexpr double kDawn = 5, kDay = 7, kDusk = 18, kNight = 20;
constexpr float kSunTilt = 0.42f;  // radians the sun's path leans from straight overhead

engine::Color Mix(engine::Color a, engine::Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}
float Mix(float a, float b, float t) {
  return a + (b - a) * t;
}

Sky Mix(const Sky& a, const Sky& b, float t) {
  return {Mix(a.horizon, b.horizon, t), Mix(a.zenith, b.zenith, t),     Mix(a.glow, b.glow, t),
          Mix(a.tint, b.tint, t),       Mix(a.daylight, b.daylight, t), Mix(a.stars, b.stars, t)};
}

DayLight From(DayPhase phase, const Sky& s) {
  DayLight l;
  l.phase = phase;
  l.sky = s.horizon;
  l.zenith = s.zenith;
  l.glow = s.glow;
  l.tint = s.tint;
  l.daylight = s.daylight;
  l.stars = s.stars;
  return l;
}

// From the dark to the light over a twilight of two hours: t runs 0..1 across it, with the
// glow at its middle.
DayLight Twilight(DayPhase phase, float t) {
  return From(phase,
              t < 0.5f ? Mix(kNightSky, kGlowSky, t * 2) : Mix(kGlowSky, kDaySky, t * 2 - 1));
}

}  // namespace

const char* DayPhaseName(DayPhase phase) {
  switch (phase) {
    case DayPhase::Night:
      return "night";
    case DayPhase::Dawn:
      return "dawn";
    case DayPhase::Day:
      return "day";
    case DayPhase::Dusk:
      return "dusk";
  }
  return "day";
}

DayLight DayLightAt(double hours) {
  if (!std::isfinite(hours)) hours = 12;
  hours = std::fmod(hours, 24.0);
  if (hours < 0) hours += 24;
  DayLight l;
  if (hours >= kDawn && hours < kDay) {
    l = Twilight(DayPhase::Dawn, float((hours - kDawn) / (kDay - kDawn)));
  } else if (hours >= kDusk && hours < kNight) {
    l = Twilight(DayPhase::Dusk, float((kNight - hours) / (kNight - kDusk)));
  } else if (hours >= kDay && hours < kDusk) {
    l = From(DayPhase::Day, kDaySky);
  } else {
    l = From(DayPhase::Night, kNightSky);
  }
  // Round the sky once a day: east at 06:00, highest at noon, west at 18:00.
  const double a = (hours - 6) / 12 * kPi;
  l.turn = static_cast<float>(a);
  l.pole = {0, -std::sin(kSunTilt), std::cos(kSunTilt)};
  l.sun = engine::Vec3{float(std::cos(a)), float(std::sin(a) * std::cos(kSunTilt)),
                       float(std::sin(a) * std::sin(kSunTilt))}
              .Normalized();
  return l;
}

double HoursOfDay(float fixedHours, int timeOfDay, const services::LocalTime* now) {
  if (fixedHours >= 0) return fixedHours;
  if (timeOfDay == kTimeOfDayAlwaysDay || !now) return 12;
  const double seconds = double(now->LocalSeconds()) + now->nanosecond * 1e-9;
  if (timeOfDay > 0) {
    const double day = timeOfDay * 60.0;
    double into = std::fmod(seconds, day);
    if (into < 0) into += day;
    return into / day * 24;
  }
  return now->hour + now->minute / 60.0 + (now->second + now->nanosecond * 1e-9) / 3600.0;
}

}  // namespace desktop
