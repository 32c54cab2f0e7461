#include "app/desktop/day_light.h"

#include <cmath>

namespace desktop {
namespace {

constexpr engine::Color kDaySky{0.58f, 0.76f, 0.94f, 1};
constexpr engine::Color kGlowSky{0.93f, 0.58f, 0.40f, 1};  // the sun low on the horizon
constexpr engine::Color kNightSky{0.03f, 0.05f, 0.12f, 1};
constexpr float kNightLight = 0.12f;  // moonlight
constexpr float kGlowLight = 0.55f;

constexpr double kDawn = 5, kDay = 7, kDusk = 18, kNight = 20;

engine::Color Mix(engine::Color a, engine::Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// From the dark to the light over a twilight of two hours: t runs 0..1 across it, with the
// glow at its middle.
DayLight Twilight(DayPhase phase, float t) {
  DayLight l;
  l.phase = phase;
  if (t < 0.5f) {
    l.sky = Mix(kNightSky, kGlowSky, t * 2);
    l.daylight = kNightLight + (kGlowLight - kNightLight) * t * 2;
  } else {
    l.sky = Mix(kGlowSky, kDaySky, t * 2 - 1);
    l.daylight = kGlowLight + (1 - kGlowLight) * (t * 2 - 1);
  }
  return l;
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
  if (hours >= kDawn && hours < kDay) {
    return Twilight(DayPhase::Dawn, float((hours - kDawn) / (kDay - kDawn)));
  }
  if (hours >= kDusk && hours < kNight) {
    return Twilight(DayPhase::Dusk, float((kNight - hours) / (kNight - kDusk)));
  }
  if (hours >= kDay && hours < kDusk) return {DayPhase::Day, kDaySky, 1};
  return {DayPhase::Night, kNightSky, kNightLight};
}

}  // namespace desktop
