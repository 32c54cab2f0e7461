// The day clock, the daily gift cycle and the free spin: how their stored records are read,
// how a new calendar day is counted and what it moves on. AdsManager holds the records and
// calls these; they touch nothing but the records, the store and the clock they are given.
#pragma once

#include <cstdint>

#include "engagement/daily_records.h"

namespace engine {
class PreferenceBatch;
class PreferenceStore;
}  // namespace engine
namespace services {
class DeviceClock;
}

namespace day_clock {

// The stored day marker; a missing or unreadable one is replaced (and stored) by one a day
// before now, so the first check of a fresh profile counts a new day.
NextDay LoadNextDay(engine::PreferenceStore& prefs, const services::DeviceClock& clock);
// The stored gift cycle; a missing or unreadable one starts at day 0, unclaimed, and is stored.
DailyGift LoadDailyGift(engine::PreferenceStore& prefs);
// Reads the spin record only so that an unreadable one is set aside now rather than
// overwritten unseen at the next new day.
void CheckSpinRecord(engine::PreferenceStore& prefs);

// True when the clock's calendar date is past the marker's (field by field); the marker then
// moves to now and is stored. False changes nothing.
bool CheckNextDay(NextDay& marker, engine::PreferenceStore& prefs,
                  const services::DeviceClock& clock);
// Seconds until the local midnight from which CheckNextDay counts a new day (the day after the
// marker's, unless the clock was set back); 0 when it would count one now.
int64_t SecondsToNextDay(const NextDay& marker, const services::DeviceClock& clock);
// A new day for the gift cycle: past day 5 it starts over, otherwise the day moves on.
void RefreshDailyGift(DailyGift& gift, engine::PreferenceStore& prefs);
// A claimed day moves on to the next one (stored); an unclaimed day stays open.
void RefreshDayWhenNextDay(DailyGift& gift, engine::PreferenceStore& prefs);
// Back to day 0, unclaimed, marked as wrapped (stored); counts the wrap under "reset_reward".
void ResetDailyGiftWhenTickFullDay(DailyGift& gift, engine::PreferenceStore& prefs);
// Marks the cycle's current day as claimed, and stores it.
void ClaimDay(DailyGift& gift, engine::PreferenceStore& prefs);
// The claimed record of the current day, its write gathered into `batch` (to commit together
// with what the claim pays).
DailyGift ClaimDayInto(const DailyGift& gift, engine::PreferenceBatch& batch);
// Sets the spin's availability, and stores it.
void SetSpin(SpinData& spin, bool isFree, engine::PreferenceStore& prefs);

}  // namespace day_clock
