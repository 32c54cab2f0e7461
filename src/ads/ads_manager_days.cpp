// AdsManager's creation, its day clock, daily gift and free spin (the rules are in
// engagement/day_clock.h), and the balance writes.
#include <algorithm>
#include <cassert>
#include <cstdint>

#include "ads/ads_manager.h"
#include "economy/money.h"
#include "engagement/daily_reward_popup.h"
#include "engagement/day_clock.h"
#include "platform/engine/log.h"
#include "platform/engine/preference_store.h"
#include "platform/engine/runtime.h"
#include "platform/services/device_clock.h"
#include "platform/services/platform_services.h"

namespace {

constexpr double kDailyCheckDelay = 1.0;

}  // namespace

engine::PreferenceStore& AdsManager::Store() const {
  assert(prefs_ && "AdsManager used while inert (no store at creation)");
  return *prefs_;
}

const services::DeviceClock& AdsManager::Clock() const {
  const services::DeviceClock* clock = services::Platform().clock;
  assert(clock && "the device clock went while the manager was attached");
  return *clock;
}

void AdsManager::OnCreate() {
  // The one check of what the manager needs; from here on the store and the clock are there.
  prefs_ = Rt().Prefs();
  if (!prefs_ || !services::Platform().clock) {
    engine::Log::Error(std::string("AdsManager: no ") +
                       (!prefs_ ? "preference store" : "device clock") +
                       "; the manager stays inert");
    prefs_ = nullptr;
    return;
  }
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
  day_clock::CheckSpinRecord(prefs);
}

void AdsManager::GetNextDay() {
  nextDay = day_clock::LoadNextDay(Store(), Clock());
}

void AdsManager::GetDailyGiftData() {
  dailyGift = day_clock::LoadDailyGift(Store());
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
  return day_clock::CheckNextDay(nextDay, Store(), Clock());
}

void AdsManager::OnRefreshFreeSpin() {
  day_clock::SetSpin(spinData, true, Store());
}

void AdsManager::SetFreeSpin() {
  day_clock::SetSpin(spinData, false, Store());
}

void AdsManager::RefreshDailyGift() {
  day_clock::RefreshDailyGift(dailyGift, Store());
}

void AdsManager::SetClaimDay() {
  day_clock::ClaimDay(dailyGift, Store());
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
  if (amount > 0) Rt().Sound().Play("reward");  // the jingle of being paid
}

void AdsManager::AddCoin(int amount) {
  AddBalance("gold", amount, coin, true);
}

void AdsManager::AddGem(int amount) {
  AddBalance("gem", amount, gem, false);
}
