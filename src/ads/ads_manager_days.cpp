// AdsManager's creation, where it attaches its balance ledger and daily cycle, and the daily
// check after a world is ready.
#include <cassert>

#include "ads/ads_manager.h"
#include "platform/engine/runtime.h"
#include "platform/services/device_clock.h"
#include "platform/services/platform_services.h"

namespace {

constexpr double kDailyCheckDelay = 1.0;

}  // namespace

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
  if (Instance.Get() == this) {
    HoldLedger(*this);
    HoldDays(*this);
    HoldVideos(*this);
  }
  AttachLedger(*this, *prefs_);
  AttachDays(*prefs_, *platform_, *this);
}

void AdsManager::CheckShowDailyReward() {
  RunRoutine(DelayShowDailyReward());
}

engine::Routine AdsManager::DelayShowDailyReward() {
  co_await engine::WaitSeconds{kDailyCheckDelay};
  CheckDailyReward();
}
