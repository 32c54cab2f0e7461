// The device clock: the local date and time of the device, with the offset of its time zone from
// UTC at a given moment, to the second (and to the nanosecond where the clock has it).
//
// Two implementations:
// - SystemClock follows the operating system's clock and time-zone rules (localtime_r and
//   tm_gmtoff), so the offset changes with daylight saving time as the system says.
// - SettableClock serves tests and automation (`--clock ...`, the script command `clock ...`): it
//   is set to a local time with a fixed offset ("2024-03-15T09:30:00+02:00"), moved by "+1d",
//   "+90s", "-2h" and so on, and advanced by the frame loop with the frame's game time.
//
// The frame loop calls Advance(frameGameSeconds) once per frame, when it advances the clocks;
// the system clock ignores it because real time moves by itself. Game code only reads
// the clock. Now() and AtUtc() may be called from any thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace services {

// --- Calendar arithmetic on the proleptic Gregorian calendar -----------------------------------

struct CivilDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);  // 28..31; 0 for a month outside 1..12
// Days from 1970-01-01 to the date (negative before it). Valid for any int year.
int64_t DaysFromCivil(int year, int month, int day);
CivilDate CivilFromDays(int64_t daysSinceEpoch);

inline constexpr int64_t kSecondsPerDay = 86'400;
inline constexpr int64_t kTicksPerSecond = 10'000'000;  // one tick is 100 ns
// Seconds from 0001-01-01T00:00:00 to 1970-01-01T00:00:00 (proleptic Gregorian).
inline constexpr int64_t kSecondsFromYear1ToEpoch = 62'135'596'800;
// The calendar's span that every clock stays within: 0001-01-01T00:00:00Z to
// 9999-12-31T23:59:59Z, as Unix seconds. Ticks and dates of any instant in it fit 64 bits.
inline constexpr int64_t kFirstClockSecond = -kSecondsFromYear1ToEpoch;
inline constexpr int64_t kLastClockSecond = 253'402'300'799;

// --- A reading of the clock --------------------------------------------------------------------

// The local date and time at one instant, with the zone's offset at that instant.
struct LocalTime {
  int year = 1970;
  int month = 1;             // 1..12
  int day = 1;               // day of the month, 1..31
  int hour = 0;              // 0..23
  int minute = 0;            // 0..59
  int second = 0;            // 0..59
  int nanosecond = 0;        // within the second, 0..999'999'999
  int utcOffsetSeconds = 0;  // local time minus UTC, e.g. 7200 for +02:00
  int64_t utcSeconds = 0;    // the instant: whole seconds since 1970-01-01T00:00:00Z
  int dayOfWeek = 4;         // 0 Sunday .. 6 Saturday
  int dayOfYear = 1;         // 1..366

  // Wall-clock seconds since 1970-01-01T00:00:00 local (utcSeconds + utcOffsetSeconds).
  int64_t LocalSeconds() const { return utcSeconds + utcOffsetSeconds; }
  // 100-ns ticks from 0001-01-01T00:00:00 to this local wall time (nanoseconds truncated to
  // ticks), and to the instant in UTC. These are the counts that a packed date is made of.
  int64_t LocalTicks() const;
  int64_t UtcTicks() const;
  // Seconds, with fraction, from 0001-01-01T00:00:00 to this local wall time.
  double LocalSecondsSinceYear1() const;
  // ISO 8601 with the offset, whole seconds: "2024-03-15T09:30:00+02:00" ("+00:00" for UTC).
  std::string ToString() const;

  friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

// The local time at the instant utcSeconds + nanosecond for a zone at the given offset.
LocalTime MakeLocalTime(int64_t utcSeconds, int nanosecond, int utcOffsetSeconds);

// --- The interface -----------------------------------------------------------------------------

class DeviceClock {
 public:
  virtual ~DeviceClock() = default;

  // The current local time.
  virtual LocalTime Now() const = 0;
  // The local time at the given UTC instant under this clock's time-zone rules (the offset that
  // held, or will hold, at that instant).
  virtual LocalTime AtUtc(int64_t utcSeconds, int nanosecond = 0) const = 0;
  // The zone's offset from UTC, in seconds, at the given UTC instant.
  int OffsetAt(int64_t utcSeconds) const { return AtUtc(utcSeconds).utcOffsetSeconds; }

  // Called by the frame loop once per frame with the frame's game time. Only a simulated clock
  // moves with it; the default does nothing.
  virtual void Advance(double gameSeconds) { (void)gameSeconds; }
};

// The operating system's clock and time zone (TZ, /etc/localtime).
class SystemClock final : public DeviceClock {
 public:
  SystemClock();
  LocalTime Now() const override;
  LocalTime AtUtc(int64_t utcSeconds, int nanosecond = 0) const override;
};

// --- Parsing clock texts -----------------------------------------------------------------------

// An instant with the offset that it is to be shown in.
struct ClockSetting {
  int64_t utcSeconds = 0;
  int nanosecond = 0;
  int utcOffsetSeconds = 0;
  friend bool operator==(const ClockSetting&, const ClockSetting&) = default;
};

// Parses a local time with its offset, ISO 8601 extended format:
//   YYYY-MM-DDThh:mm:ss[.fraction](Z|+hh:mm|-hh:mm)
// e.g. "2024-03-15T09:30:00+02:00", "2024-03-15T07:30:00Z", "2024-03-15T09:30:00.25-05:00".
// Years 0001..9999, a real calendar day, hours 00..23, minutes and seconds 00..59, up to nine
// fraction digits, offsets up to 18:00. On failure returns nullopt and, when error is given,
// writes a message that names the problem.
std::optional<ClockSetting> ParseClockTime(std::string_view text, std::string* error = nullptr);

// Parses a clock move: a sign, a whole number and a unit, "+1d", "-1d", "+90s", "+2h", "+15m"
// (s seconds, m minutes, h hours, d days of 86400 seconds). Returns the move in seconds.
std::optional<int64_t> ParseClockShift(std::string_view text, std::string* error = nullptr);

// --- The settable clock ------------------------------------------------------------------------

// A simulated clock with a fixed offset. It starts at 1970-01-01T00:00:00+00:00 unless given a
// setting. Fractions of a second from Advance are summed with compensation and read rounded to
// the nanosecond, so 60 steps of 1/60 s make exactly one second (and an hour of such steps
// exactly an hour).
class SettableClock final : public DeviceClock {
 public:
  SettableClock();
  explicit SettableClock(const ClockSetting& setting);

  LocalTime Now() const override;
  // Uses the offset currently set for every instant (a fixed-offset zone).
  LocalTime AtUtc(int64_t utcSeconds, int nanosecond = 0) const override;
  // Moves the clock by game time. Ignores (and logs) a value that is not finite, beyond 10^12
  // seconds, or that would take the clock out of the calendar's span.
  void Advance(double gameSeconds) override;

  void Set(const ClockSetting& setting);
  // Moves the instant (the offset stays); false, and no move, when it would leave the
  // calendar's span.
  [[nodiscard]] bool Shift(int64_t seconds);

  // The automation command's argument: either a time for ParseClockTime (sets the clock) or a
  // move for ParseClockShift (moves it). Returns an empty text on success, else the error.
  [[nodiscard]] std::string Apply(std::string_view argument);

 private:
  void NormaliseLocked();

  mutable std::mutex mutex_;
  int64_t utcSeconds_ = 0;
  double fraction_ = 0;      // seconds beyond utcSeconds_, kept in [-0.5 ns, 1 s - 0.5 ns)
  double compensation_ = 0;  // lost low-order part of fraction_ (Neumaier summation)
  int offsetSeconds_ = 0;
};

}  // namespace services
