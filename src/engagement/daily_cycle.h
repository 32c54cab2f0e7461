// The calendar day as the game counts it, the seven-day gift cycle and the free spin, each kept
// in the preference store (the rules are in day_clock.h). The persistent ad manager holds the
// live cycle; the daily popup and its rows reach it through Active().
#pragma once

#include <cstdint>

#include "engagement/daily_records.h"
#include "frame/held_part.h"

namespace engine {
class Component;
class PreferenceStore;
}  // namespace engine
namespace services {
struct PlatformServices;
class DeviceClock;
}  // namespace services
class BalanceLedger;

class DailyCycle {
 public:
  NextDay nextDay;      // the day marker, read from the store at creation
  DailyGift dailyGift;  // the gift cycle, read from the store at creation
  SpinData spinData;    // isFree starts from the scene data and is never read back

  // The cycle of the running game; null until a manager holds one.
  static DailyCycle* Active() { return HeldPart<DailyCycle>::Get(); }

  // All calls below are for the main thread, once the cycle is attached.
  // Pays the day's gift and marks the day claimed in one transaction: all of it or none.
  bool ClaimDay(int gold, int gems);
  void SetClaimDay();                // the gift cycle's current day is claimed (stored)
  void SetFreeSpin();                // uses up the free spin (stored)
  bool CheckNextDay();               // true when a new calendar day was counted (and stored)
  int64_t SecondsToNextDay() const;  // until CheckNextDay counts a new day; 0 when it would now
  // On a new calendar day: refreshes the free spin, moves the gift cycle on and opens the
  // daily reward popup.
  void CheckDailyReward();

 protected:
  DailyCycle() = default;
  ~DailyCycle() = default;
  // Reads the day marker and the gift cycle and checks the spin record. The clock is read from
  // `platform` at each use (a script may swap it); `ledger` pays the day's gift.
  void AttachDays(engine::PreferenceStore& prefs, const services::PlatformServices& platform,
                  BalanceLedger& ledger);
  void HoldDays(engine::Component& holder) { HeldPart<DailyCycle>::Hold(holder, *this); }

  void GetNextDay();
  void GetDailyGiftData();
  void OnRefreshFreeSpin();
  void RefreshDailyGift();

 private:
  engine::PreferenceStore& Store() const;
  const services::DeviceClock& Clock() const;

  engine::PreferenceStore* prefs_ = nullptr;
  const services::PlatformServices* platform_ = nullptr;
  BalanceLedger* ledger_ = nullptr;
};
