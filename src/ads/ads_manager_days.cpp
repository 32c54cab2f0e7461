// AdsManager's creation, its day clock, daily gift and free spin (the rules are in
// engagement/day_clock.h), and the balance writes.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <optional>
#include <string>

#include "ads/ads_manager.h"
#include "economy/money.h"
#include "engagement/daily_reward_popup.h"
#include "engagement/day_clock.h"
#include "frame/notification_popup.h"
#include "frame/stored_record.h"
#include "platform/engine/log.h"
#include "platform/engine/preference_store.h"
#include "platform/engine/runtime.h"
#include "platform/services/device_clock.h"
#include "platform/services/platform_services.h"

namespace {

constexpr double kDailyCheckDelay = 1.0;
constexpr const char* kNotSaved = "Could not save: your balance is unchanged";

// The stored balance under key. One stored as anything but a whole number of 32 bits (text,
// a real, a blob, or too large) is kept aside as damaged records are, with a warning, and the
// balance reads 0: read silently as 0, it would be overwritten and lost at the next payment.
constexpr const char* kStartsAtZero = "the balance starts at 0";

int LoadBalance(engine::PreferenceStore& prefs, const char* key) {
  const std::string type = prefs.TypeOf(key);
  if (type.empty()) return 0;
  if (type == "integer") {
    const int64_t value = prefs.GetInt64(key, 0);
    if (value >= INT32_MIN && value <= INT32_MAX) return static_cast<int>(value);
    stored::SetAside(prefs, key,
                     "the balance " + std::to_string(value) + " is beyond a 32-bit whole number",
                     kStartsAtZero);
    return 0;
  }
  stored::SetAside(prefs, key, "a balance is a whole number, this one is stored as " + type,
                   kStartsAtZero);
  return 0;
}

}  // namespace

engine::PreferenceStore& AdsManager::Store() const {
  assert(prefs_ && "AdsManager used while inert (no store at creation)");
  return *prefs_;
}

const services::DeviceClock& AdsManager::Clock() const {
  assert(platform_ && platform_->clock && "the device clock went while the manager was attached");
  return *platform_->clock;
}

services::PrimaryAdNetwork* AdsManager::Primary() const {
  assert(platform_ && platform_->primaryAds && "AdsManager used while inert");
  return platform_->primaryAds;
}

services::SecondAdNetwork* AdsManager::Second() const {
  assert(platform_ && platform_->secondAds && "AdsManager used while inert");
  return platform_->secondAds;
}

void AdsManager::OnCreate() {
  // The one check of what the manager needs; from here on the store, the clock, the queue and
  // the networks are there.
  services::PlatformServices* platform = services::Of(Rt());
  const bool complete =
      Needs(Rt().Prefs(), "preference store") && Needs(platform, "platform services") &&
      Needs(platform->clock, "device clock") && Needs(platform->mainThread, "main-thread queue") &&
      Needs(platform->primaryAds, "primary ad network") &&
      Needs(platform->secondAds, "second ad network");
  if (!complete) return;
  prefs_ = Rt().Prefs();
  platform_ = platform;
  if (!Instance) {
    Instance.Reset(this);
    Rt().KeepAcrossScenes(&Owner());
  } else if (Instance.Get() != this) {
    // A second copy still reloads the wallet and the records before it goes at frame end.
    Rt().Destroy(&Owner());
  }
  engine::PreferenceStore& prefs = Store();
  coin = LoadBalance(prefs, "gold");
  Money::SetGold(coin);
  gem = LoadBalance(prefs, "gem");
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

bool AdsManager::CommitBalances(std::optional<int> goldDelta, std::optional<int> gemDelta,
                                bool claimDay, const engine::PreferenceBatch* with) {
  engine::PreferenceStore& prefs = Store();
  // The stored values, not the wallet, are the base of the sums; summed wide and held to the
  // 32-bit range, so a huge balance never wraps to a negative one.
  auto sum = [&](const char* key, int delta) {
    return static_cast<int>(
        std::clamp<int64_t>(int64_t{prefs.GetInt(key, 0)} + delta, INT32_MIN, INT32_MAX));
  };
  engine::PreferenceBatch batch = with ? *with : engine::PreferenceBatch();
  const int newCoin = goldDelta ? sum("gold", *goldDelta) : coin;
  const int newGem = gemDelta ? sum("gem", *gemDelta) : gem;
  if (goldDelta) batch.SetInt("gold", newCoin);
  if (gemDelta) batch.SetInt("gem", newGem);
  const DailyGift gift = claimDay ? day_clock::ClaimDayInto(dailyGift, batch) : dailyGift;
  // The labels change only once the store holds the new balances.
  if (!prefs.Commit(batch)) {
    NotificationPopup::Show(kNotSaved);
    return false;
  }
  dailyGift = gift;
  // Gems first: an exchange spends them before it pays the gold.
  if (gemDelta) {
    gem = newGem;
    Money::SetGem(gem);
  }
  if (goldDelta) {
    coin = newCoin;
    Money::SetGold(coin);
  }
  // The jingle of being paid (a day's claim included).
  if ((goldDelta && *goldDelta > 0) || (gemDelta && *gemDelta > 0)) Rt().Sound().Play("reward");
  return true;
}

bool AdsManager::AddCoin(int amount) {
  return CommitBalances(amount, std::nullopt, false);
}

bool AdsManager::AddGem(int amount) {
  return CommitBalances(std::nullopt, amount, false);
}

bool AdsManager::AddBalances(int gold, int gems) {
  return CommitBalances(gold, gems, false);
}

bool AdsManager::ClaimDay(int gold, int gems) {
  return CommitBalances(gold, gems, true);
}

bool AdsManager::PayWith(std::optional<int> gold, std::optional<int> gems,
                         const engine::PreferenceBatch& with) {
  return CommitBalances(gold, gems, false, &with);
}
