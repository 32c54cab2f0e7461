/*
 * Converts between a local time and its packed 64-bit form, going through UTC ticks both ways.
 * Moments just before year 1 in UTC are wrapped when packed and unwrapped when read.
 */
#include "engagement/packed_date.h"

namespace {
constexpr int64_t kTicksMask = (int64_t{1} << 62) - 1;
constexpr int64_t kTicks62 = int64_t{1} << 62;
constexpr int64_t kTicksPerDay = services::kSecondsPerDay * services::kTicksPerSecond;
constexpr uint64_t kLocalKind = uint64_t{1} << 63;
}  // namespace

int64_t PackLocalTime(const services::LocalTime& local) {
  int64_t utc = local.LocalTicks() - int64_t{local.utcOffsetSeconds} * services::kTicksPerSecond;
  // Midnight of 0001-01-01 at UTC+7 is negative in UTC; adding 2^62 keeps the top two bits free
  // for the kind.
  if (utc < 0) utc += kTicks62;
  return static_cast<int64_t>(static_cast<uint64_t>(utc) | kLocalKind);
}

services::LocalTime UnpackLocalTime(int64_t packed, const services::DeviceClock& clock) {
  int64_t ticks = packed & kTicksMask;
  // Values within the last day below 2^62 are those wrapped negatives.
  if (ticks > kTicks62 - kTicksPerDay) ticks -= kTicks62;
  // The instant in UTC, then shown under the zone's rules for that instant.
  int64_t utcSecondsSinceYear1 = ticks / services::kTicksPerSecond;
  int nanos = static_cast<int>((ticks % services::kTicksPerSecond) * 100);
  // Division truncates toward zero: -1 tick gives 0 s and -100 ns, corrected to -1 s and
  // 999,999,900 ns.
  if (nanos < 0) {
    nanos += 1'000'000'000;
    --utcSecondsSinceYear1;
  }
  int64_t utcSeconds = utcSecondsSinceYear1 - services::kSecondsFromYear1ToEpoch;
  services::LocalTime local = clock.AtUtc(utcSeconds, nanos);
  if (local.LocalTicks() < 0) {
    local = services::MakeLocalTime(utcSeconds + services::kSecondsPerDay, nanos,
                                    local.utcOffsetSeconds);
  }
  return local;
}
