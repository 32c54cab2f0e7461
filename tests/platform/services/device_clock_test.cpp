/*
 * Tests the calendar arithmetic, the parsers for clock times and shifts, and the two clocks. Text
 * becomes a ClockSetting of UTC seconds, nanosecond and offset; MakeLocalTime or a clock turns an
 * instant into the local calendar fields that the tests compare. SettableClock is moved by Apply,
 * Shift and Advance, while SystemClock follows the operating system's time and zone. The zone
 * tests change TZ, which the whole process shares, so ScopedTimeZone has to outlive the clock
 * calls it covers.
 */
#include "platform/services/device_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

#include "platform/engine/log.h"

namespace services {
namespace {

// A failed parse marks the test as failed but does not stop it: the caller goes on with a default
// ClockSetting, so later mismatches in that test may only follow from the error printed here.
ClockSetting MustParse(std::string_view text) {
  std::string error;
  auto setting = ParseClockTime(text, &error);
  EXPECT_TRUE(setting.has_value()) << error;
  return setting.value_or(ClockSetting{});
}

// --- Calendar ----------------------------------------------------------------------------------

TEST(Calendar, KnownDays) {
  EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
  // 1970 to 1999 hold 30 * 365 + 7 leap days = 10957 days, and 31 + 29 days of 2000 make 11017, so
  // the leap day of a year divisible by 400 must be counted.
  EXPECT_EQ(DaysFromCivil(2000, 3, 1), 11017);
  EXPECT_EQ(DaysFromCivil(1, 1, 1), -719162);
  EXPECT_EQ(DaysFromCivil(1969, 12, 31), -1);
  EXPECT_EQ(CivilFromDays(0), (CivilDate{1970, 1, 1}));
  EXPECT_EQ(CivilFromDays(-1), (CivilDate{1969, 12, 31}));
  EXPECT_EQ(CivilFromDays(-719162), (CivilDate{1, 1, 1}));
}

TEST(Calendar, RoundTripsEveryDayOfFourCenturies) {
  // The range holds 1800, 1900 and 2100, which are not leap years, and 2000, which is. Since each
  // date must lead back to its own day number, no two days can share a date.
  for (int64_t d = DaysFromCivil(1800, 1, 1); d < DaysFromCivil(2200, 1, 1); ++d) {
    const CivilDate c = CivilFromDays(d);
    ASSERT_GE(c.day, 1);
    ASSERT_LE(c.day, DaysInMonth(c.year, c.month));
    ASSERT_EQ(DaysFromCivil(c.year, c.month, c.day), d);
  }
}

TEST(Calendar, LeapYearsAndMonthLengths) {
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2023, 2), 28);
  EXPECT_EQ(DaysInMonth(2023, 4), 30);
  EXPECT_EQ(DaysInMonth(2023, 12), 31);
  // A month outside 1 to 12 has no days, so comparing a day with this length refuses such a date
  // too.
  EXPECT_EQ(DaysInMonth(2023, 13), 0);
}

// --- LocalTime ---------------------------------------------------------------------------------

TEST(LocalTime, FieldsOfTheSpecExample) {
  // 2024-03-15 09:30:00 at UTC+02:00 is 2024-03-15 07:30:00 UTC.
  const LocalTime t = MakeLocalTime(MustParse("2024-03-15T09:30:00+02:00").utcSeconds, 0, 7200);
  EXPECT_EQ(t.year, 2024);
  EXPECT_EQ(t.month, 3);
  EXPECT_EQ(t.day, 15);
  EXPECT_EQ(t.hour, 9);
  EXPECT_EQ(t.minute, 30);
  EXPECT_EQ(t.second, 0);
  EXPECT_EQ(t.utcOffsetSeconds, 7200);
  EXPECT_EQ(t.utcSeconds, 1710487800);
  EXPECT_EQ(t.dayOfWeek, 5);  // a Friday
  EXPECT_EQ(t.dayOfYear, 31 + 29 + 15);
  // The tick counts that the stored packed date is made of.
  EXPECT_EQ(t.UtcTicks(), 638460846000000000LL);
  // Ticks count from year 1 at ten million a second: (62135596800 + 1710487800) * 10000000 gives
  // the UTC value above. The local count is larger by the offset.
  EXPECT_EQ(t.LocalTicks(), 638460846000000000LL + 7200LL * kTicksPerSecond);
  EXPECT_EQ(t.ToString(), "2024-03-15T09:30:00+02:00");
}

TEST(LocalTime, NegativeOffsetCrossesTheDateLine) {
  // 02:00 UTC on 1 January is still 31 December at UTC-05:00.
  const LocalTime t = MakeLocalTime(MustParse("2024-01-01T02:00:00Z").utcSeconds, 0, -5 * 3600);
  EXPECT_EQ(t.year, 2023);
  EXPECT_EQ(t.month, 12);
  EXPECT_EQ(t.day, 31);
  EXPECT_EQ(t.hour, 21);
  EXPECT_EQ(t.dayOfYear, 365);
  EXPECT_EQ(t.ToString(), "2023-12-31T21:00:00-05:00");
}

TEST(LocalTime, SecondsSinceYearOneHaveAFraction) {
  const LocalTime t = MakeLocalTime(0, 250'000'000, 0);
  EXPECT_DOUBLE_EQ(t.LocalSecondsSinceYear1(), 62135596800.25);
  const LocalTime before = MakeLocalTime(0, -1, 0);  // normalised into the previous second
  EXPECT_EQ(before.utcSeconds, -1);
  // One nanosecond before the epoch becomes second -1 plus 999999999, because the nanosecond part
  // is kept from 0 to 999999999 and the seconds round down.
  EXPECT_EQ(before.nanosecond, 999'999'999);
  EXPECT_EQ(before.year, 1969);
}

// --- Parsing -----------------------------------------------------------------------------------

TEST(ParseClockTime, AcceptsOffsetsAndZulu) {
  const ClockSetting a = MustParse("2024-03-15T09:30:00+02:00");
  EXPECT_EQ(a.utcSeconds, 1710487800);
  EXPECT_EQ(a.utcOffsetSeconds, 7200);
  EXPECT_EQ(a.nanosecond, 0);

  const ClockSetting z = MustParse("2024-03-15T07:30:00Z");
  EXPECT_EQ(z.utcSeconds, 1710487800);
  EXPECT_EQ(z.utcOffsetSeconds, 0);

  const ClockSetting india = MustParse("2024-03-15T13:00:00+05:30");
  EXPECT_EQ(india.utcSeconds, 1710487800);
  EXPECT_EQ(india.utcOffsetSeconds, 5 * 3600 + 30 * 60);

  // The offset is subtracted to reach UTC, so a negative one adds: 02:30 + 5:00 is 07:30, the same
  // instant as above. The fraction .25 is scaled to nine digits.
  const ClockSetting west = MustParse("2024-03-15T02:30:00.25-05:00");
  EXPECT_EQ(west.utcSeconds, 1710487800);
  EXPECT_EQ(west.utcOffsetSeconds, -5 * 3600);
  EXPECT_EQ(west.nanosecond, 250'000'000);

  EXPECT_EQ(MustParse("  2024-02-29T23:59:59+00:00 \n").utcSeconds,
            DaysFromCivil(2024, 2, 29) * 86400 + 86399);
  EXPECT_EQ(MustParse("0001-01-01T00:00:00Z").utcSeconds, -kSecondsFromYear1ToEpoch);
}

TEST(ParseClockTime, RejectsMalformedTextWithAClearMessage) {
  struct Case {
    const char* text;
    const char* says;
  };
  // Each row holds a text to refuse and a piece of the message expected for it. Shape and range
  // are both judged: 2024-3-15 lacks a digit, while 2024-13-15 has a month that does not exist.
  // Second 60 and 24:00:00 are refused, and the last row shows that a shift is not taken for a
  // clock time.
  const Case cases[] = {
      {"", "empty"},
      {"2024-03-15", "'T'"},
      {"2024-03-15T09:30:00", "offset is missing"},
      {"2024-03-15 09:30:00+02:00", "'T'"},
      {"24-03-15T09:30:00Z", "year"},
      {"2024-3-15T09:30:00Z", "month"},
      {"2024-13-15T09:30:00Z", "month must be 01 to 12"},
      {"2024-00-15T09:30:00Z", "month must be 01 to 12"},
      {"2023-02-29T09:30:00Z", "does not exist"},
      {"2024-04-31T09:30:00Z", "does not exist"},
      {"2024-03-15T24:00:00Z", "hour"},
      {"2024-03-15T09:60:00Z", "minutes"},
      {"2024-03-15T09:30:60Z", "seconds"},
      {"2024-03-15T09:30:00+0200", "':'"},
      {"2024-03-15T09:30:00+02:00x", "unexpected text"},
      {"2024-03-15T09:30:00+19:00", "at most 18:00"},
      {"2024-03-15T09:30:00+02:75", "offset's minutes"},
      {"2024-03-15T09:30:00.Z", "digits after '.'"},
      {"2024-03-15T09:30:00.1234567890Z", "nine digits"},
      {"2024-03-15T09:30:00 +02:00", "Z or a signed offset"},
      {"0000-01-01T00:00:00Z", "0001 or later"},
      {"+1d", "year"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseClockTime(c.text, &error).has_value()) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
    EXPECT_NE(error.find(c.text), std::string::npos) << "the message quotes the text: " << error;
  }
  EXPECT_FALSE(ParseClockTime("garbage").has_value());  // no error out-parameter needed
}

TEST(ParseClockShift, AcceptsSignedWholeUnits) {
  EXPECT_EQ(ParseClockShift("+1d"), 86400);
  EXPECT_EQ(ParseClockShift("-1d"), -86400);
  EXPECT_EQ(ParseClockShift("+90s"), 90);
  EXPECT_EQ(ParseClockShift("+2h"), 7200);
  EXPECT_EQ(ParseClockShift("+15m"), 900);
  EXPECT_EQ(ParseClockShift("-0s"), 0);
  EXPECT_EQ(ParseClockShift(" +3d "), 3 * 86400);
}

TEST(ParseClockShift, RejectsMalformedText) {
  struct Case {
    const char* text;
    const char* says;
  };
  // Digits are read up to the first other character, so +1.5h is reported as having the unit '.'.
  // The thirteen digits of the last row are too large for the parser, while the twelve of
  // +999999999999d pass it and are refused later by the clock's calendar check.
  const Case cases[] = {
      {"", "empty"},
      {"1d", "+ or -"},
      {"+d", "whole number"},
      {"+1", "unit is missing"},
      {"+1w", "unknown unit"},
      {"+1.5h", "unknown unit '.'"},
      {"+1dd", "after the unit"},
      {"+1234567890123s", "too large"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseClockShift(c.text, &error).has_value()) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
  }
}

// --- SettableClock -----------------------------------------------------------------------------

TEST(SettableClock, StartsAtTheEpochInUtc) {
  SettableClock clock;
  EXPECT_EQ(clock.Now().ToString(), "1970-01-01T00:00:00+00:00");
  EXPECT_EQ(clock.Now().utcSeconds, 0);
}

TEST(SettableClock, SetShiftAndOffset) {
  SettableClock clock(MustParse("2024-03-15T09:30:00+02:00"));
  EXPECT_EQ(clock.Now().ToString(), "2024-03-15T09:30:00+02:00");
  // A shift moves the instant and keeps the offset, so the local time stays 09:30 while the date
  // goes from the 15th to the 16th and then back to the 14th.
  EXPECT_TRUE(clock.Shift(86400));
  EXPECT_EQ(clock.Now().ToString(), "2024-03-16T09:30:00+02:00");
  EXPECT_TRUE(clock.Shift(-2 * 86400));
  EXPECT_EQ(clock.Now().ToString(), "2024-03-14T09:30:00+02:00");
  EXPECT_EQ(clock.Now().utcOffsetSeconds, 7200);
  // A fixed-offset zone: every instant has the set offset.
  EXPECT_EQ(clock.OffsetAt(0), 7200);
  EXPECT_EQ(clock.AtUtc(0).ToString(), "1970-01-01T02:00:00+02:00");
}

TEST(SettableClock, ApplyTakesTimesAndMoves) {
  SettableClock clock;
  // Apply returns an empty string on success and the error text otherwise. The moves add up:
  // 09:30:00 plus 90 seconds, 2 hours and 15 minutes is 11:46:30.
  EXPECT_EQ(clock.Apply("2024-03-15T09:30:00+02:00"), "");
  EXPECT_EQ(clock.Apply("+1d"), "");
  EXPECT_EQ(clock.Now().ToString(), "2024-03-16T09:30:00+02:00");
  EXPECT_EQ(clock.Apply("+90s"), "");
  EXPECT_EQ(clock.Now().ToString(), "2024-03-16T09:31:30+02:00");
  EXPECT_EQ(clock.Apply("+2h"), "");
  EXPECT_EQ(clock.Apply("+15m"), "");
  EXPECT_EQ(clock.Now().ToString(), "2024-03-16T11:46:30+02:00");
  EXPECT_EQ(clock.Apply("-1d"), "");
  EXPECT_EQ(clock.Now().ToString(), "2024-03-15T11:46:30+02:00");
  EXPECT_EQ(clock.Apply("2024-12-31T23:59:59Z"), "");
  EXPECT_EQ(clock.Now().ToString(), "2024-12-31T23:59:59+00:00");

  const std::string bad = clock.Apply("2024-02-30T00:00:00Z");
  EXPECT_EQ(bad.rfind("clock: ", 0), 0u) << bad;
  EXPECT_NE(bad.find("does not exist"), std::string::npos) << bad;
  EXPECT_NE(clock.Apply("+1x").find("unknown unit"), std::string::npos);
  EXPECT_NE(clock.Apply("").find("missing argument"), std::string::npos);
  // A failed command leaves the clock as it was.
  EXPECT_EQ(clock.Now().ToString(), "2024-12-31T23:59:59+00:00");
}

// A move that would take the clock out of the calendar is refused before any arithmetic, and
// the clock stays where it was; so does an advance of game time past its end.
TEST(SettableClock, MovesOutOfTheCalendarAreRefused) {
  // The rows cross the limits in different ways: 999999999999 days is far outside in either
  // direction, 3000000 days is about 8200 years and so ends after 9999, and the last two start on
  // the calendar's last and first second.
  struct Case {
    const char* start;
    const char* move;
  } cases[] = {
      {"2024-03-15T09:30:00+02:00", "+999999999999d"},
      {"2024-03-15T09:30:00+02:00", "-999999999999d"},
      {"2024-03-15T09:30:00+02:00", "+3000000d"},
      {"9999-12-31T23:59:59Z", "+1s"},
      {"0001-01-01T00:00:00Z", "-1s"},
  };
  for (const Case& c : cases) {
    SettableClock clock(MustParse(c.start));
    const std::string before = clock.Now().ToString();
    const std::string error = clock.Apply(c.move);
    EXPECT_NE(error.find("out of the calendar"), std::string::npos) << c.move << ": " << error;
    EXPECT_EQ(clock.Now().ToString(), before) << c.move;
  }
  SettableClock clock(MustParse("9999-12-31T23:59:58Z"));
  EXPECT_EQ(clock.Apply("+1s"), "");
  EXPECT_EQ(clock.Now().ToString(), "9999-12-31T23:59:59+00:00");
  clock.Advance(5);
  EXPECT_EQ(clock.Now().ToString(), "9999-12-31T23:59:59+00:00");
  EXPECT_EQ(clock.Now().LocalTicks(), 3155378975990000000);
}

TEST(SettableClock, SixtyStepsOfASixtiethMakeExactlyOneSecond) {
  SettableClock clock(MustParse("2024-03-15T09:30:00+02:00"));
  // A sixtieth of a second is 16666666.67 nanoseconds. Rounding each step to 16666667 would end 20
  // nanoseconds late after 60 steps, and cutting it to 16666666 would end 40 short with the second
  // still at 0, so the steps must not be rounded one by one.
  for (int i = 0; i < 60; ++i)
    clock.Advance(1.0 / 60.0);
  LocalTime t = clock.Now();
  EXPECT_EQ(t.second, 1);
  EXPECT_EQ(t.nanosecond, 0);
  // An hour of frames is exactly an hour.
  for (int i = 0; i < 60 * 3599; ++i)
    clock.Advance(1.0 / 60.0);
  t = clock.Now();
  EXPECT_EQ(t.ToString(), "2024-03-15T10:30:00+02:00");
  EXPECT_EQ(t.nanosecond, 0);
}

TEST(SettableClock, OtherStepsAlsoAddUpExactly) {
  for (double step : {1.0 / 30.0, 0.1, 1.0 / 144.0, 0.3}) {
    SettableClock clock;
    // The quotient may fall slightly beside a whole number, since these steps are not exact in
    // binary. Rounding gives 900, 300, 4320 and 100 steps, where a plain cast could lose one.
    const int steps = static_cast<int>(std::lround(30.0 / step));
    for (int i = 0; i < steps; ++i)
      clock.Advance(step);
    EXPECT_EQ(clock.Now().utcSeconds, 30) << step;
    EXPECT_EQ(clock.Now().nanosecond, 0) << step;
  }
}

TEST(SettableClock, AdvanceKeepsFractionsAndCrossesMidnight) {
  SettableClock clock(MustParse("2024-12-31T23:59:59+01:00"));
  clock.Advance(0.5);
  EXPECT_EQ(clock.Now().nanosecond, 500'000'000);
  EXPECT_EQ(clock.Now().year, 2024);
  clock.Advance(0.5);
  const LocalTime t = clock.Now();
  EXPECT_EQ(t.ToString(), "2025-01-01T00:00:00+01:00");
  EXPECT_EQ(t.dayOfYear, 1);
  clock.Advance(2.25);
  EXPECT_EQ(clock.Now().second, 2);
  EXPECT_EQ(clock.Now().nanosecond, 250'000'000);
  // Near 6.4e10 seconds neighbouring doubles are about 7.6 microseconds apart, so the tolerance is
  // just over one such step.
  EXPECT_NEAR(clock.Now().LocalSecondsSinceYear1() - t.LocalSecondsSinceYear1(), 2.25, 1e-5);
}

TEST(SettableClock, IgnoresAdvancesThatAreNotNumbers) {
  SettableClock clock;
  clock.Advance(std::nan(""));
  // This value is finite but far beyond any 64-bit count, and converting such a double to an
  // integer is undefined, so it has to be dropped just as NaN is.
  clock.Advance(1e300);
  EXPECT_EQ(clock.Now().utcSeconds, 0);
  EXPECT_TRUE(engine::Log::Contains("ignored an advance"));
}

TEST(SettableClock, IsSafeToReadWhileTheLoopAdvancesIt) {
  SettableClock clock;
  std::atomic<bool> stop{false};
  // The clock starts at 0 and only grows here, so -1 cannot be a reading and the first wait lasts
  // until the reader has really read.
  std::atomic<int64_t> seen{-1};  // the reader's latest reading
  std::thread reader([&] {
    int64_t last = 0;
    while (!stop.load()) {
      const int64_t now = clock.Now().utcSeconds;
      EXPECT_GE(now, last);
      last = now;
      seen = now;
    }
  });
  // Ten seconds of frames at a time, each batch only once the reader has read the last one's
  // end: the reads and the advances overlap however the threads are scheduled.
  auto untilRead = [&] {
    // Nothing advances the clock during the wait, so the reader is bound to reach exactly this
    // value.
    const int64_t now = clock.Now().utcSeconds;
    while (seen.load() != now)
      std::this_thread::yield();
  };
  for (int batch = 0; batch < 10; ++batch) {
    untilRead();
    for (int i = 0; i < 600; ++i)
      clock.Advance(1.0 / 60.0);
  }
  untilRead();
  // The flag must be set before the join, or the reader would loop on and the join would never
  // return.
  stop = true;
  reader.join();
  EXPECT_EQ(clock.Now().utcSeconds, 100);
}

// --- SystemClock -------------------------------------------------------------------------------

// Sets TZ for one test and restores it afterwards. glibc's localtime_r reads TZ only at tzset.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz) {
    // The old value is copied before setenv, which may invalidate the pointer from getenv. An
    // absent TZ leaves old_ empty, so the destructor can remove the variable again instead of
    // setting it.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST(SystemClock, FollowsTheSystemZoneRulesAtEachInstant) {
  // A POSIX zone string counts offsets westward, so CET-1 means UTC+01:00. M3.5.0 is the last
  // Sunday of March, at 02:00 local time as none is given, and M10.5.0/3 the last Sunday of
  // October at 03:00.
  ScopedTimeZone tz("CET-1CEST,M3.5.0,M10.5.0/3");  // central Europe, no tzdata needed
  SystemClock clock;
  const LocalTime winter = clock.AtUtc(MustParse("2024-01-15T12:00:00Z").utcSeconds);
  EXPECT_EQ(winter.utcOffsetSeconds, 3600);
  EXPECT_EQ(winter.ToString(), "2024-01-15T13:00:00+01:00");
  const LocalTime summer = clock.AtUtc(MustParse("2024-07-15T12:00:00Z").utcSeconds);
  EXPECT_EQ(summer.utcOffsetSeconds, 7200);
  EXPECT_EQ(summer.hour, 14);
  // Summer time begins on 2024-03-31 at 01:00 UTC.
  const int64_t change = MustParse("2024-03-31T01:00:00Z").utcSeconds;
  // The offset belongs to the instant, not to the clock: within one second it goes from 3600 to
  // 7200, and local time jumps from 01:59:59 to 03:00:00.
  EXPECT_EQ(clock.OffsetAt(change - 1), 3600);
  EXPECT_EQ(clock.OffsetAt(change), 7200);
  EXPECT_EQ(clock.AtUtc(change - 1).ToString(), "2024-03-31T01:59:59+01:00");
  EXPECT_EQ(clock.AtUtc(change).ToString(), "2024-03-31T03:00:00+02:00");
}

TEST(SystemClock, NowIsTheCurrentTime) {
  ScopedTimeZone tz("UTC0");
  SystemClock clock;
  // time() reads a coarse clock that can lag the precise one by a tick, so both bounds
  // come from the same clock the device clock reads.
  const auto realSeconds = [] {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec);
  };
  const int64_t before = realSeconds();
  const LocalTime now = clock.Now();
  const int64_t after = realSeconds();
  EXPECT_GE(now.utcSeconds, before);
  EXPECT_LE(now.utcSeconds, after);
  EXPECT_EQ(now.utcOffsetSeconds, 0);
  EXPECT_GE(now.nanosecond, 0);
  EXPECT_LT(now.nanosecond, 1'000'000'000);
  clock.Advance(1000);  // real time moves by itself
  // An advance of 1000 seconds would break this bound if it took effect, while the 5 seconds leave
  // room for a slow run.
  EXPECT_LE(clock.Now().utcSeconds, after + 5);
}

TEST(DeviceClock, TheInterfaceServesBothClocks) {
  SettableClock settable(MustParse("2024-03-15T09:30:00+02:00"));
  SystemClock system;
  const DeviceClock* clocks[] = {&settable, &system};
  for (const DeviceClock* c : clocks) {
    const LocalTime t = c->Now();
    EXPECT_GE(t.day, 1);
    EXPECT_LE(t.day, 31);
    // Converting the reading's own instant again must give an equal value. The nanosecond is
    // passed along because a reading of the system clock rarely falls on a whole second.
    EXPECT_EQ(c->AtUtc(t.utcSeconds, t.nanosecond), t);
  }
}

}  // namespace
}  // namespace services
