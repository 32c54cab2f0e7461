#include "platform/services/device_clock.h"

#include <time.h>

#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/engine/log.h"

namespace services {
namespace {

constexpr int64_t kNanosPerSecond = 1'000'000'000;
constexpr double kHalfNanosecond = 0.5e-9;
constexpr double kLargestAdvance = 1e12;  // seconds; about 31,700 years
constexpr int kLargestOffset = 18 * 3600;

// Rounds toward negative infinity, where C++ division truncates toward zero, so instants before
// 1970 land on the right day: FloorDiv(-1, 86400) is -1, not 0, which leaves second 86399 of the
// previous day.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Brings nanosecond into 0..999'999'999, moving whole seconds into utcSeconds.
void NormaliseNanos(int64_t& utcSeconds, int& nanosecond) {
  if (nanosecond >= 0 && nanosecond < kNanosPerSecond) return;
  int64_t carry = FloorDiv(nanosecond, kNanosPerSecond);
  utcSeconds += carry;
  nanosecond = static_cast<int>(nanosecond - carry * kNanosPerSecond);
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

}  // namespace

// --- Calendar ----------------------------------------------------------------------------------

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && IsLeapYear(year)) return 29;
  return kDays[month - 1];
}

// Howard Hinnant's days_from_civil and civil_from_days.
int64_t DaysFromCivil(int year, int month, int day) {
  // Counts years from March, so that the leap day falls at the end of a year; January and February
  // belong to the year before.
  const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // The day within the March-based year, 0 for 1 March. April gives (153 * 1 + 2) / 5 = 31, the
  // days of March before it.
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era has 146097 days, and 719468 moves day 0 from 0000-03-01 to 1970-01-01. For
  // 2024-03-15, era 5 and doe 8780 give 19797.
  return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(int64_t daysSinceEpoch) {
  const int64_t z = daysSinceEpoch + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. Day 1460 is the leap day that ends year 3:
  // (1460 - 1) / 365 is 3, while 1460 / 365 would give 4.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

// --- LocalTime ---------------------------------------------------------------------------------

int64_t LocalTime::LocalTicks() const {
  return (LocalSeconds() + kSecondsFromYear1ToEpoch) * kTicksPerSecond + nanosecond / 100;
}

int64_t LocalTime::UtcTicks() const {
  return (utcSeconds + kSecondsFromYear1ToEpoch) * kTicksPerSecond + nanosecond / 100;
}

double LocalTime::LocalSecondsSinceYear1() const {
  // A double near 6.2e10 seconds has steps of about 7.6 microseconds, so the nanoseconds do not
  // survive in full; the tick counts are exact to 100 ns.
  return static_cast<double>(LocalSeconds() + kSecondsFromYear1ToEpoch) +
         static_cast<double>(nanosecond) * 1e-9;
}

std::string LocalTime::ToString() const {
  const int off = utcOffsetSeconds < 0 ? -utcOffsetSeconds : utcOffsetSeconds;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", year, month, day, hour,
                minute, second, utcOffsetSeconds < 0 ? '-' : '+', off / 3600, (off % 3600) / 60);
  return buf;
}

LocalTime MakeLocalTime(int64_t utcSeconds, int nanosecond, int utcOffsetSeconds) {
  NormaliseNanos(utcSeconds, nanosecond);
  LocalTime t;
  t.utcSeconds = utcSeconds;
  t.nanosecond = nanosecond;
  t.utcOffsetSeconds = utcOffsetSeconds;
  // The offset goes only into this copy, so utcSeconds stays the true instant. Splitting the local
  // sum is what rolls the date over: 23:00 UTC at +02:00 is 01:00 on the next day.
  const int64_t local = utcSeconds + utcOffsetSeconds;
  const int64_t days = FloorDiv(local, kSecondsPerDay);
  const int64_t secondOfDay = local - days * kSecondsPerDay;
  const CivilDate date = CivilFromDays(days);
  t.year = date.year;
  t.month = date.month;
  t.day = date.day;
  t.hour = static_cast<int>(secondOfDay / 3600);
  t.minute = static_cast<int>((secondOfDay % 3600) / 60);
  t.second = static_cast<int>(secondOfDay % 60);
  // days % 7 lies in -6..6, and the added 7 lifts it above zero before the last remainder. Day -1
  // gives (-1 + 7 + 4) % 7 = 3, a Wednesday.
  t.dayOfWeek = static_cast<int>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  t.dayOfYear = static_cast<int>(days - DaysFromCivil(date.year, 1, 1) + 1);
  return t;
}

// --- SystemClock -------------------------------------------------------------------------------

SystemClock::SystemClock() {
  // The C library's time zone is the process's: it is read once.
  static std::once_flag once;
  // localtime_r need not read the zone settings itself, so tzset runs first; the static flag
  // limits it to one run per process, however many clocks are built.
  std::call_once(once, [] { tzset(); });
}

LocalTime SystemClock::Now() const {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return AtUtc(static_cast<int64_t>(ts.tv_sec), static_cast<int>(ts.tv_nsec));
}

LocalTime SystemClock::AtUtc(int64_t utcSeconds, int nanosecond) const {
  // Done before the zone lookup, so a carry from the nanoseconds cannot put the lookup in the
  // wrong second at a change of offset.
  NormaliseNanos(utcSeconds, nanosecond);
  const time_t t = static_cast<time_t>(utcSeconds);
  tm parts{};
  long offset = 0;
  // Only the offset is taken from the system; when the conversion fails, the reading falls back to
  // UTC.
  if (localtime_r(&t, &parts) != nullptr) offset = parts.tm_gmtoff;
  return MakeLocalTime(utcSeconds, nanosecond, static_cast<int>(offset));
}

// --- Parsing -----------------------------------------------------------------------------------

std::optional<ClockSetting> ParseClockTime(std::string_view text, std::string* error) {
  const std::string_view s = Trim(text);
  auto fail = [&](const std::string& what) -> std::optional<ClockSetting> {
    if (error) {
      *error = "bad clock time \"" + std::string(text) + "\": " + what +
               " (expected YYYY-MM-DDThh:mm:ss with Z or +hh:mm, e.g. 2024-03-15T09:30:00+02:00)";
    }
    return std::nullopt;
  };
  size_t i = 0;
  auto number = [&](size_t digits, int& out) {
    if (i + digits > s.size()) return false;
    int v = 0;
    for (size_t k = 0; k < digits; ++k) {
      const char c = s[i + k];
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    i += digits;
    out = v;
    return true;
  };
  auto literal = [&](char c) {
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  };

  if (s.empty()) return fail("the text is empty");
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!number(4, year)) return fail("the year must be four digits");
  if (!literal('-')) return fail("expected '-' after the year");
  if (!number(2, month)) return fail("the month must be two digits");
  if (!literal('-')) return fail("expected '-' after the month");
  if (!number(2, day)) return fail("the day must be two digits");
  if (!literal('T')) return fail("expected 'T' between the date and the time");
  if (!number(2, hour)) return fail("the hour must be two digits");
  if (!literal(':')) return fail("expected ':' after the hour");
  if (!number(2, minute)) return fail("the minutes must be two digits");
  if (!literal(':')) return fail("expected ':' after the minutes");
  if (!number(2, second)) return fail("the seconds must be two digits");
  int nanos = 0;
  if (literal('.')) {
    int digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      // Checked before the digit is added, so nanos stays at most 999'999'999 and fits an int.
      if (++digits > 9) return fail("at most nine digits of a fraction of a second");
      nanos = nanos * 10 + (s[i] - '0');
      ++i;
    }
    if (digits == 0) return fail("expected digits after '.'");
    for (int k = digits; k < 9; ++k)
      nanos *= 10;
  }
  int offset = 0;
  if (i >= s.size()) return fail("the offset is missing (Z or +hh:mm)");
  if (s[i] == 'Z' || s[i] == 'z') {
    ++i;
  } else if (s[i] == '+' || s[i] == '-') {
    const int sign = s[i] == '-' ? -1 : 1;
    ++i;
    int oh = 0, om = 0;
    if (!number(2, oh)) return fail("the offset's hours must be two digits");
    if (!literal(':')) return fail("expected ':' in the offset (+hh:mm)");
    if (!number(2, om)) return fail("the offset's minutes must be two digits");
    if (om > 59) return fail("the offset's minutes must be 00 to 59");
    offset = sign * (oh * 3600 + om * 60);
    if (oh * 3600 + om * 60 > kLargestOffset) return fail("the offset must be at most 18:00");
  } else {
    return fail("expected Z or a signed offset after the time");
  }
  if (i != s.size()) return fail("unexpected text after the offset");

  // The layout has been read in full by now, and from here on only the values are tested. The
  // month goes before the day, because DaysInMonth returns 0 for a bad month and the error would
  // then blame the day.
  if (year < 1) return fail("the year must be 0001 or later");
  if (month < 1 || month > 12) return fail("the month must be 01 to 12");
  if (day < 1 || day > DaysInMonth(year, month)) {
    return fail("the day " + std::to_string(day) + " does not exist in that month");
  }
  if (hour > 23) return fail("the hour must be 00 to 23");
  if (minute > 59) return fail("the minutes must be 00 to 59");
  if (second > 59) return fail("the seconds must be 00 to 59");

  ClockSetting out;
  // The fields are local, so the offset is subtracted to reach UTC: 2024-03-15T09:30:00+02:00 is
  // 19797 * 86400 + 34200 - 7200 = 1'710'487'800.
  out.utcSeconds = DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 +
                   second - offset;
  out.nanosecond = nanos;
  out.utcOffsetSeconds = offset;
  return out;
}

std::optional<int64_t> ParseClockShift(std::string_view text, std::string* error) {
  const std::string_view s = Trim(text);
  auto fail = [&](const std::string& what) -> std::optional<int64_t> {
    if (error) {
      *error = "bad clock move \"" + std::string(text) + "\": " + what +
               " (expected a sign, a whole number and a unit s, m, h or d, e.g. +1d or -90s)";
    }
    return std::nullopt;
  };
  if (s.empty()) return fail("the text is empty");
  if (s[0] != '+' && s[0] != '-') return fail("it must start with + or -");
  const int64_t sign = s[0] == '-' ? -1 : 1;
  size_t i = 1;
  int64_t value = 0;
  int digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    // Twelve digits of days come to at most about 8.64e16 seconds, so the product at the end
    // cannot overflow.
    if (++digits > 12) return fail("the number is too large");
    value = value * 10 + (s[i] - '0');
    ++i;
  }
  if (digits == 0) return fail("a whole number must follow the sign");
  if (i >= s.size()) return fail("the unit is missing");
  int64_t unit = 0;
  switch (s[i]) {
    case 's':
      unit = 1;
      break;
    case 'm':
      unit = 60;
      break;
    case 'h':
      unit = 3600;
      break;
    case 'd':
      unit = kSecondsPerDay;
      break;
    default:
      return fail(std::string("unknown unit '") + s[i] + "'");
  }
  if (i + 1 != s.size()) return fail("unexpected text after the unit");
  return sign * value * unit;
}

// --- SettableClock -----------------------------------------------------------------------------

SettableClock::SettableClock() = default;

SettableClock::SettableClock(const ClockSetting& setting) {
  Set(setting);
}

LocalTime SettableClock::Now() const {
  std::lock_guard lock(mutex_);
  // Adding half and flooring rounds to the nearest nanosecond. A fraction slightly below zero,
  // which NormaliseLocked permits, reads as 0.
  int64_t nanos = static_cast<int64_t>(std::floor((fraction_ + compensation_) * 1e9 + 0.5));
  if (nanos < 0) nanos = 0;
  if (nanos >= kNanosPerSecond) nanos = kNanosPerSecond - 1;
  return MakeLocalTime(utcSeconds_, static_cast<int>(nanos), offsetSeconds_);
}

LocalTime SettableClock::AtUtc(int64_t utcSeconds, int nanosecond) const {
  std::lock_guard lock(mutex_);
  return MakeLocalTime(utcSeconds, nanosecond, offsetSeconds_);
}

void SettableClock::Advance(double gameSeconds) {
  // Runs before the conversion to int64_t, which is undefined for NaN, infinity and values out of
  // range.
  if (!std::isfinite(gameSeconds) || std::fabs(gameSeconds) > kLargestAdvance) {
    engine::Log::Warning("SettableClock: ignored an advance of " + std::to_string(gameSeconds) +
                         " seconds");
    return;
  }
  std::lock_guard lock(mutex_);
  // Rounds toward zero, so -1.25 splits into step -1 and part -0.25. Only the part enters the
  // floating-point sum; the whole seconds stay exact integers.
  const double whole = std::trunc(gameSeconds);
  const double part = gameSeconds - whole;  // exact
  const int64_t step = static_cast<int64_t>(whole);
  // Leaves one second of room at both ends, because the fraction can still carry a second either
  // way in NormaliseLocked.
  if (step > kLastClockSecond - 1 - utcSeconds_ || step < kFirstClockSecond + 1 - utcSeconds_) {
    engine::Log::Warning("SettableClock: ignored an advance of " + std::to_string(gameSeconds) +
                         " seconds, past the end of the calendar");
    return;
  }
  utcSeconds_ += step;
  // Neumaier's compensated sum of the fractions.
  const double sum = fraction_ + part;
  // The larger term goes first: taking sum from it and adding the smaller one yields what rounding
  // dropped. This needs the old fraction_, so it happens before the assignment below.
  if (std::fabs(fraction_) >= std::fabs(part)) {
    compensation_ += (fraction_ - sum) + part;
  } else {
    compensation_ += (part - sum) + fraction_;
  }
  fraction_ = sum;
  NormaliseLocked();
}

void SettableClock::NormaliseLocked() {
  // Keep fraction_ + compensation_ in [-0.5 ns, 1 s - 0.5 ns) so that it reads, rounded to the
  // nanosecond, as 0..999'999'999 of the current whole second.
  while (fraction_ + compensation_ >= 1.0 - kHalfNanosecond) {
    // A sum of 0.9999999999 also gets here: it becomes the next second with -1e-10 left, which
    // reads as 0 ns. Steps that fall just short of a second through rounding therefore still
    // complete it.
    fraction_ -= 1.0;
    ++utcSeconds_;
  }
  while (fraction_ + compensation_ < -kHalfNanosecond) {
    fraction_ += 1.0;
    --utcSeconds_;
  }
  // Fold the compensation back in when that loses nothing, so it stays small.
  const double folded = fraction_ + compensation_;
  // Keeps what rounding dropped from folded, and needs the old fraction_, so it comes before the
  // assignment below.
  compensation_ = (fraction_ - folded) + compensation_;
  fraction_ = folded;
}

void SettableClock::Set(const ClockSetting& setting) {
  std::lock_guard lock(mutex_);
  int64_t utc = setting.utcSeconds;
  int nanos = setting.nanosecond;
  NormaliseNanos(utc, nanos);
  utcSeconds_ = utc;
  fraction_ = static_cast<double>(nanos) * 1e-9;
  // A remainder from the previous time must not leak into the new one.
  compensation_ = 0;
  offsetSeconds_ = setting.utcOffsetSeconds;
}

// Both ends of the span are allowed, and the fraction is kept, so a move by +1d preserves the
// nanoseconds.
bool SettableClock::Shift(int64_t seconds) {
  std::lock_guard lock(mutex_);
  // Compared before it is added: the sum itself could overflow.
  if (seconds > kLastClockSecond - utcSeconds_ || seconds < kFirstClockSecond - utcSeconds_) {
    return false;
  }
  utcSeconds_ += seconds;
  return true;
}

std::string SettableClock::Apply(std::string_view argument) {
  const std::string_view arg = Trim(argument);
  if (arg.empty()) {
    return "clock: missing argument (a local time such as 2024-03-15T09:30:00+02:00, or a move "
           "such as +1d or -90s)";
  }
  std::string error;
  if (arg[0] == '+' || arg[0] == '-') {
    const std::optional<int64_t> shift = ParseClockShift(arg, &error);
    if (!shift) return "clock: " + error;
    if (!Shift(*shift)) {
      return "clock: the move \"" + std::string(arg) +
             "\" would take the clock out of the calendar (years 0001 to 9999)";
    }
    return {};
  }
  const std::optional<ClockSetting> setting = ParseClockTime(arg, &error);
  if (!setting) return "clock: " + error;
  Set(*setting);
  return {};
}

}  // namespace services
