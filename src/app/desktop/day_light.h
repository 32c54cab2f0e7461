// The light of the hour: the sky's colours, where the sun and the moon stand and the strength
// and tint of their light at a local time of day, through dawn, day, dusk and night; and the
// hour that lights the world, from the player's Time of day setting.
#pragma once

#include "platform/engine/math.h"

namespace services {
struct LocalTime;
}

namespace desktop {

enum class DayPhase { Night, Dawn, Day, Dusk };
const char* DayPhaseName(DayPhase phase);  // "night", "dawn", "day", "dusk"

struct DayLight {
  DayPhase phase = DayPhase::Day;
  engine::Color sky;     // at the horizon: the clear colour, and the fog's
  engine::Color zenith;  // straight up; the sky grades to it from the horizon
  engine::Color glow;    // of the low sun over the horizon on its side; alpha is its strength
  engine::Color tint{1, 1, 1, 1};  // of the light on the land: white sun, blue moon
  float daylight = 1;  // strength of that light: 1 at day, lower by moonlight (torches outshine it)
  float stars = 0;     // 0..1, how clearly the stars show
  engine::Vec3 sun{0, 1, 0};   // towards the sun, a unit vector; the moon stands opposite
  engine::Vec3 pole{0, 0, 1};  // the axis the sky turns about, sun, moon and stars
  float turn = 0;              // radians it has turned since 06:00
};

// Night until 05:00, dawn until 07:00, day until 18:00, dusk until 20:00, night again. The sky
// passes through a sunrise's (and sunset's) glow in the middle of dawn (and dusk). The sun rises
// in the east (+x) at 06:00 and sets in the west at 18:00; the moon is up while it is down.
// `hours` is taken modulo 24; a value that is not finite counts as noon.
DayLight DayLightAt(double hours);

// The Time of day setting's values: the device clock's local time, always noon, or a positive
// number of minutes that a whole day takes.
constexpr int kTimeOfDayClock = 0;
constexpr int kTimeOfDayAlwaysDay = -1;

// The hour that lights the world: `fixedHours` when it is 0 or more (the scene's or a script's
// fixed time of day), else as `timeOfDay` says. A cycle runs on the device clock's local time,
// so it goes on where it was when the game starts again, and a cycle that divides 24 hours
// shows midnight at midnight. Without a clock (null) the day stands at noon.
double HoursOfDay(float fixedHours, int timeOfDay, const services::LocalTime* now);

}  // namespace desktop
