// The day clock, the daily gift cycle, the free spin and the balance writes of AdsManager.
#include <algorithm>
#include <cstdint>

#include "ads/ads_manager.h"
#include "economy/money.h"
#include "engagement/daily_reward_popup.h"
#include "engagement/packed_date.h"
#include "frame/stored_record.h"
#include "platform/engine/log.h"
#include "platform/engine/preference_store.h"
#include "platform/engine/runtime.h"
#include "platform/services/device_clock.h"
#include "platform/services/platform_services.h"

namespace {

constexpr const char* kDayReward = "day_reward";
constexpr const char* kGiftDaily = "gift_daily";
constexpr const char* kSpin = "spin";
constexpr const char* kResetReward = "reset_reward";
constexpr double kDailyCheckDelay = 1.0;

engine::PreferenceStore& Store() {
  // The composition root (and every test of this class) sets a store before any scene loads.
  return *engine::Runtime::Current()->Prefs();
}

const services::DeviceClock& Clock() {
  return *services::Platform().clock;
}

}  // namespace

void AdsManager::OnCreate() {
  if (!Instance) {
    Instance.Reset(this);
    Rt().KeepAcrossScenes(&Owner());
  } else if (Instance.Get() != this) {
    // A second copy still reloads the wallet and the records before it goes at frame end.
    Rt().Destroy(&Owner());
  }
  engine::PreferenceStore& prefs = Store();
  coin = prefs.GetInt("gold", 0);
  Money::SetGold(coin);
  gem = prefs.GetInt("gem", 0);
  Money::SetGem(gem);
  GetNextDay();
  GetDailyGiftData();
  // The spin record is never read back, but one that cannot be read is still set aside here
  // rather than overwritten unseen at the next new day.
  SpinData unused;
  stored::Load(prefs, kSpin, [&](const nlohmann::json& j) { return FromJson(j, unused); });
}

void AdsManager::GetNextDay() {
  NextDay parsed;
  if (stored::Load(Store(), kDayReward,
                   [&](const nlohmann::json& j) { return FromJson(j, parsed); })) {
    nextDay = parsed;
    return;
  }
  services::LocalTime now = Clock().Now();
  services::LocalTime dayBefore =
      Clock().AtUtc(now.utcSeconds - services::kSecondsPerDay, now.nanosecond);
  nextDay = NextDay(PackLocalTime(dayBefore));
  stored::Save(Store(), kDayReward, ToJson(nextDay));
}

void AdsManager::GetDailyGiftData() {
  DailyGift parsed;
  if (stored::Load(Store(), kGiftDaily,
                   [&](const nlohmann::json& j) { return FromJson(j, parsed); })) {
    dailyGift = parsed;
    return;
  }
  dailyGift = DailyGift(0, false, false);
  stored::Save(Store(), kGiftDaily, ToJson(dailyGift));
}

void AdsManager::CheckShowDailyReward() {
  RunRoutine(DelayShowDailyReward());
}

engine::Routine AdsManager::DelayShowDailyReward() {
  co_await engine::WaitSeconds{kDailyCheckDelay};
  CheckDailyReward();
}

void AdsManager::CheckDailyReward() {
  if (!CheckNextDay()) return;
  OnRefreshFreeSpin();
  RefreshDailyGift();
  DailyRewardPopup::Show();
}

bool AdsManager::CheckNextDay() {
  services::LocalTime last = UnpackLocalTime(nextDay.time, Clock());
  services::LocalTime now = Clock().Now();
  // Field by field, each against its own counterpart: not a comparison of whole dates.
  if (last.year >= now.year && last.month >= now.month && last.day >= now.day) return false;
  nextDay.time = PackLocalTime(now);
  stored::Save(Store(), kDayReward, ToJson(nextDay));
  return true;
}

void AdsManager::OnRefreshFreeSpin() {
  spinData.isFree = true;
  stored::Save(Store(), kSpin, ToJson(spinData));
}

void AdsManager::SetFreeSpin() {
  spinData.isFree = false;
  stored::Save(Store(), kSpin, ToJson(spinData));
}

void AdsManager::RefreshDailyGift() {
  if (dailyGift.day > 5) {
    ResetDailyGiftWhenTickFullDay();
  } else {
    RefreshDayWhenNextDay();
  }
}

void AdsManager::RefreshDayWhenNextDay() {
  if (!dailyGift.isReceived) return;  // an unclaimed day stays open
  dailyGift.day += 1;
  dailyGift.isReceived = false;
  stored::Save(Store(), kGiftDaily, ToJson(dailyGift));
}

void AdsManager::ResetDailyGiftWhenTickFullDay() {
  dailyGift.day = 0;
  dailyGift.isReceived = false;
  dailyGift.isResetDailyWhenTickFullDay = true;
  stored::Save(Store(), kGiftDaily, ToJson(dailyGift));
  engine::PreferenceStore& prefs = Store();
  prefs.SetInt(kResetReward, prefs.GetInt(kResetReward, 1) + 1);
}

void AdsManager::SetClaimDay() {
  dailyGift.isReceived = true;
  stored::Save(Store(), kGiftDaily, ToJson(dailyGift));
}

void AdsManager::AddBalance(const char* key, int amount, int& kept, bool gold) {
  engine::PreferenceStore& prefs = Store();
  // The stored value, not the wallet, is the base of the sum.
  // Summed wide and held to the 32-bit range, so a huge balance never wraps to a negative one.
  int64_t sum = int64_t{prefs.GetInt(key, 0)} + amount;
  kept = static_cast<int>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
  if (gold) {
    Money::SetGold(kept);
  } else {
    Money::SetGem(kept);
  }
  prefs.SetInt(key, kept);
}

void AdsManager::AddCoin(int amount) {
  AddBalance("gold", amount, coin, true);
}

void AdsManager::AddGem(int amount) {
  AddBalance("gem", amount, gem, false);
}
