// The advertising members of AdsManager: unit lists and rotation, and the shows with their
// callbacks. The requests and both networks' handlers are in ads_network_handlers.cpp.
#include "ads/ads_manager.h"

#include "platform/services/main_thread_queue.h"
#include "platform/services/platform_services.h"
#include "platform/services/primary_ad_network.h"
#include "platform/services/second_ad_network.h"

// Full-screen shows store their callback, then start the primary network's ad if loaded, else the
// second network's if ready, and set isAds only when one was started; the backup variants try the
// second network alone. The stored callback later goes through PostToMainThread, which queues it
// for the main thread. UnitInUse picks the list by isTestAds and returns null outside it, so index
// 2 of a two-unit list gives null.
const std::string* AdsManager::UnitInUse(const std::vector<std::string>& production,
                                         const std::vector<std::string>& test, int index) const {
  const std::vector<std::string>& list = isTestAds ? test : production;
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
  return &list[static_cast<size_t>(index)];
}

void AdsManager::PostToMainThread(engine::Callback& callback) {
  if (!callback) return;
  // Emptied before posting, so a repeated notification finds no callback and posts nothing; the
  // lambda holds its own copy, independent of the member.
  engine::Callback run = std::move(callback);
  callback = {};
  platform_->mainThread->Post([run] { run(); });
}

// --- Shows

void AdsManager::ShowBanner(int adPosition) {
  if (bannerView) {
    bannerView->Hide();
    bannerView->Destroy();
    bannerView.reset();
  }
  RequestBanner(adPosition);
}

void AdsManager::ShowRewardVideo(engine::Callback action) {
  // Copied, not moved, because the fallback branch still has to pass the action on.
  callbackVideo = action;
  if (rewardedAd && rewardedAd->IsLoaded()) {
    rewardedAd->Show();
    isAds = true;
  } else {
    ShowVideoRewardBackup(std::move(action));
  }
}

bool AdsManager::ShowVideoRewardBackup(engine::Callback callback) {
  callbackVideo = std::move(callback);
  if (Second()->RewardedVideoAvailable()) {
    Second()->ShowRewardedVideo();
    isAds = true;
    return true;
  }
  return false;
}

bool AdsManager::ShowPopupAds(engine::Callback action) {
  // Stored before any show starts, since the close notification arrives on the network's thread
  // and posts whatever is stored then.
  callbackPopup = std::move(action);
  if (interstitial && interstitial->IsLoaded()) {
    interstitial->Show();
  } else if (Second()->InterstitialReady()) {
    Second()->ShowInterstitial();
  } else {
    return false;
  }
  isAds = true;
  return true;
}

bool AdsManager::ShowPopupBackup(engine::Callback callback) {
  callbackPopup = std::move(callback);
  if (Second()->InterstitialReady()) {
    Second()->ShowInterstitial();
    isAds = true;
    return true;
  }
  return false;
}

bool AdsManager::isCheckAvailablePopup() const {
  return interstitial && interstitial->IsLoaded();
}

bool AdsManager::isCheckRewardAvailable() const {
  return rewardedAd && rewardedAd->IsLoaded();
}

void AdsManager::OnShowAds() {
  if (!EventShowAds.Empty()) EventShowAds.Invoke();
}

void AdsManager::OnCallEvent(const std::string&) {}

void AdsManager::LogEvent(const std::string&) {}
