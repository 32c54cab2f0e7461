/*
 * Holds the running game's day marker, gift cycle and free spin, and passes each operation on them
 * to day_clock with the bound store and clock. AttachDays has to run first: Store and Clock assert
 * on the pointers it sets. CheckDailyReward then drives a new day, and ClaimDay pays the day's
 * gift through the ledger.
 */
#include "engagement/daily_cycle.h"

#include <cassert>

#include "economy/balance_ledger.h"
#include "engagement/daily_reward_popup.h"
#include "engagement/day_clock.h"
#include "platform/engine/preference_store.h"
#include "platform/services/device_clock.h"
#include "platform/services/platform_services.h"

engine::PreferenceStore& DailyCycle::Store() const {
  assert(prefs_ && "the daily cycle used before it was attached");
  return *prefs_;
}

const services::DeviceClock& DailyCycle::Clock() const {
  assert(platform_ && platform_->clock && "the device clock went while the cycle was attached");
  return *platform_->clock;
}

void DailyCycle::AttachDays(engine::PreferenceStore& prefs,
                            const services::PlatformServices& platform, BalanceLedger& ledger) {
  prefs_ = &prefs;
  platform_ = &platform;
  ledger_ = &ledger;
  // The loads go through Store() and Clock(), so they must follow the pointer assignments.
  GetNextDay();
  GetDailyGiftData();
  day_clock::CheckSpinRecord(prefs);
}

void DailyCycle::GetNextDay() {
  nextDay = day_clock::LoadNextDay(Store(), Clock());
}

void DailyCycle::GetDailyGiftData() {
  dailyGift = day_clock::LoadDailyGift(Store());
}

void DailyCycle::CheckDailyReward() {
  if (!CheckNextDay()) return;
  // CheckNextDay has already stored the moved marker, so this part runs once per counted day. The
  // popup comes last because it fills itself from dailyGift.
  OnRefreshFreeSpin();
  RefreshDailyGift();
  DailyRewardPopup::Show();
}

bool DailyCycle::CheckNextDay() {
  return day_clock::CheckNextDay(nextDay, Store(), Clock());
}

int64_t DailyCycle::SecondsToNextDay() const {
  return day_clock::SecondsToNextDay(nextDay, Clock());
}

void DailyCycle::OnRefreshFreeSpin() {
  day_clock::SetSpin(spinData, true, Store());
}

void DailyCycle::SetFreeSpin() {
  day_clock::SetSpin(spinData, false, Store());
}

void DailyCycle::RefreshDailyGift() {
  day_clock::RefreshDailyGift(dailyGift, Store());
}

void DailyCycle::SetClaimDay() {
  day_clock::ClaimDay(dailyGift, Store());
}

bool DailyCycle::ClaimDay(int gold, int gems) {
  assert(ledger_ && "the daily cycle used before it was attached");
  engine::PreferenceBatch claim;
  const DailyGift gift = day_clock::ClaimDayInto(dailyGift, claim);
  if (!ledger_->PayWith(gold, gems, claim)) return false;
  // The live record changes only after the payment went through; a refused one leaves the day
  // claimable.
  dailyGift = gift;
  return true;
}
