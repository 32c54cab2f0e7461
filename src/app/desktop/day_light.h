// The light of the hour: the sky's colour and the strength of sunlight at a local time of day,
// through dawn, day, dusk and night.
#pragma once

#include "platform/engine/math.h"

namespace desktop {

enum class DayPhase { Night, Dawn, Day, Dusk };
const char* DayPhaseName(DayPhase phase);  // "night", "dawn", "day", "dusk"

struct DayLight {
  DayPhase phase = DayPhase::Day;
  engine::Color sky;   // the clear colour, and the fog's
  float daylight = 1;  // sunlight: 1 at day, low at night (torches then outshine it)
};

// Night until 05:00, dawn until 07:00, day until 18:00, dusk until 20:00, night again. The
// sky passes through a sunrise's (and sunset's) glow in the middle of dawn (and dusk). `hours`
// is taken modulo 24; a value that is not finite counts as noon.
DayLight DayLightAt(double hours);

}  // namespace desktop
