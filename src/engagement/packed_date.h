// The packed date of stored day markers: a signed 64-bit value whose top two bits give the
// kind of time (bit 63 set: local) and whose low 62 bits count 100-ns ticks since
// 0001-01-01T00:00:00, holding the moment in UTC.
#pragma once

#include <cstdint>

#include "platform/services/device_clock.h"

// Packs a local time: its ticks less the zone's offset, wrapped into 62 bits, bit 63 set.
int64_t PackLocalTime(const services::LocalTime& local);
// Unpacks into a local time under the clock's current time-zone rules.
services::LocalTime UnpackLocalTime(int64_t packed, const services::DeviceClock& clock);
