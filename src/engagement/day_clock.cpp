/*
 * Loads, advances and saves the three daily records as JSON under separate preference keys. A new
 * day is counted by CheckNextDay, which moves the marker; the caller then renews the spin and
 * calls RefreshDailyGift, which either advances the gift cycle or wraps it. The functions keep no
 * state of their own: a record passed by reference is changed and saved in the same call, while
 * ClaimDayInto works on a copy and leaves the write to a batch.
 */
#include "engagement/day_clock.h"

#include "engagement/packed_date.h"
#include "frame/stored_record.h"
#include "platform/engine/preference_store.h"
#include "platform/services/device_clock.h"

namespace day_clock {
namespace {

constexpr const char* kDayReward = "day_reward";
constexpr const char* kGiftDaily = "gift_daily";
constexpr const char* kSpin = "spin";
constexpr const char* kResetReward = "reset_reward";

services::CivilDate DateOf(const services::LocalTime& t) {
  return {t.year, t.month, t.day};
}

// Field by field, each against its own counterpart: not a comparison of whole dates.
bool IsNewDay(const services::CivilDate& last, const services::CivilDate& now) {
  // One grown field is enough: from 31 January to 1 February the day falls, but the month has
  // grown, so the day is new.
  return !(last.year >= now.year && last.month >= now.month && last.day >= now.day);
}

constexpr int kDaysLookedAhead = 3660;  // a clock set back further counts down to no later day

}  // namespace

NextDay LoadNextDay(engine::PreferenceStore& prefs, const services::DeviceClock& clock) {
  NextDay parsed;
  if (stored::Load(prefs, kDayReward,
                   [&](const nlohmann::json& j) { return FromJson(j, parsed); })) {
    return parsed;
  }
  services::LocalTime now = clock.Now();
  services::LocalTime dayBefore =
      clock.AtUtc(now.utcSeconds - services::kSecondsPerDay, now.nanosecond);
  NextDay marker(PackLocalTime(dayBefore));
  stored::Save(prefs, kDayReward, ToJson(marker));
  return marker;
}

DailyGift LoadDailyGift(engine::PreferenceStore& prefs) {
  DailyGift parsed;
  if (stored::Load(prefs, kGiftDaily,
                   [&](const nlohmann::json& j) { return FromJson(j, parsed); })) {
    return parsed;
  }
  // Built afresh rather than returned from `parsed`, which a failed read may have left partly
  // filled.
  DailyGift fresh(0, false, false);
  stored::Save(prefs, kGiftDaily, ToJson(fresh));
  return fresh;
}

void CheckSpinRecord(engine::PreferenceStore& prefs) {
  SpinData unused;
  stored::Load(prefs, kSpin, [&](const nlohmann::json& j) { return FromJson(j, unused); });
}

bool CheckNextDay(NextDay& marker, engine::PreferenceStore& prefs,
                  const services::DeviceClock& clock) {
  // The marker holds a UTC moment, so its date is worked out under the clock's current time zone,
  // as the date of now is.
  services::LocalTime last = UnpackLocalTime(marker.time, clock);
  services::LocalTime now = clock.Now();
  if (!IsNewDay(DateOf(last), DateOf(now))) return false;
  marker.time = PackLocalTime(now);
  stored::Save(prefs, kDayReward, ToJson(marker));
  return true;
}

int64_t SecondsToNextDay(const NextDay& marker, const services::DeviceClock& clock) {
  const services::CivilDate last = DateOf(UnpackLocalTime(marker.time, clock));
  const services::LocalTime now = clock.Now();
  if (IsNewDay(last, DateOf(now))) return 0;
  // The first midnight whose date counts as new, as CheckNextDay would count it then.
  const int64_t today = services::DaysFromCivil(now.year, now.month, now.day);
  int64_t day = today + 1;
  // Normally stops at once, at tomorrow. With the marker at 31 March and the clock set back to 5
  // March, it passes 6 to 31 March and stops at 1 April, where the month has grown.
  while (day < today + kDaysLookedAhead && !IsNewDay(last, services::CivilFromDays(day)))
    ++day;
  // Both terms count local seconds: at 22:30:00, with tomorrow counting as new, this gives 5400.
  return day * services::kSecondsPerDay - now.LocalSeconds();
}

void RefreshDailyGift(DailyGift& gift, engine::PreferenceStore& prefs) {
  // Day 6 wraps whether or not it was claimed, unlike days 0 to 5, which wait for their claim.
  if (gift.day > 5) {
    ResetDailyGiftWhenTickFullDay(gift, prefs);
  } else {
    RefreshDayWhenNextDay(gift, prefs);
  }
}

void RefreshDayWhenNextDay(DailyGift& gift, engine::PreferenceStore& prefs) {
  if (!gift.isReceived) return;  // an unclaimed day stays open
  gift.day += 1;
  gift.isReceived = false;
  stored::Save(prefs, kGiftDaily, ToJson(gift));
}

void ResetDailyGiftWhenTickFullDay(DailyGift& gift, engine::PreferenceStore& prefs) {
  gift.day = 0;
  gift.isReceived = false;
  gift.isResetDailyWhenTickFullDay = true;
  stored::Save(prefs, kGiftDaily, ToJson(gift));
  // A missing counter reads as 1, so the first wrap stores 2.
  prefs.SetInt(kResetReward, prefs.GetInt(kResetReward, 1) + 1);
}

void ClaimDay(DailyGift& gift, engine::PreferenceStore& prefs) {
  gift.isReceived = true;
  stored::Save(prefs, kGiftDaily, ToJson(gift));
}

DailyGift ClaimDayInto(const DailyGift& gift, engine::PreferenceBatch& batch) {
  // A copy, so the caller's record stays unclaimed until the batch is committed and the caller
  // takes the result over.
  DailyGift claimed = gift;
  claimed.isReceived = true;
  stored::Save(batch, kGiftDaily, ToJson(claimed));
  return claimed;
}

void SetSpin(SpinData& spin, bool isFree, engine::PreferenceStore& prefs) {
  spin.isFree = isFree;
  stored::Save(prefs, kSpin, ToJson(spin));
}

}  // namespace day_clock
