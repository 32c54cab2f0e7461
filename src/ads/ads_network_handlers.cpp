// The requests of AdsManager and the notification handlers of both networks, wired here to
// the handles and the second network. Handlers run on the network's thread.
#include "ads/ads_manager.h"
#include "platform/engine/log.h"
#include "platform/services/platform_services.h"
#include "platform/services/primary_ad_network.h"
#include "platform/services/second_ad_network.h"

namespace {

// Handlers run on the network's thread; the manager may be gone by then.
template <auto Method, class... Args>
auto On(engine::Ref<AdsManager> self) {
  // The caller spells out Args to match the event's signature; for an event without arguments the
  // pack is empty. The Ref is copied into the lambda, so the handler holds no raw pointer to the
  // manager.
  return [self](Args... args) {
    // Once the manager is gone, Get() gives null and the notification is dropped.
    if (AdsManager* m = self.Get()) (m->*Method)(args...);
  };
}

}  // namespace

// --- Requests

void AdsManager::RequestBanner(int adPosition, const std::string&) {
  // indexBanner picks the entry to try; the string parameter is unnamed and has no effect. With no
  // entry at that index the method only logs a warning, and bannerView keeps what it held.
  const std::string* unit = UnitInUse(banners, bannersTest, indexBanner);
  if (!unit) {
    engine::Log::Warning("no banner unit at index " + std::to_string(indexBanner));
    return;
  }
  // adPosition is cast without a range check, so the caller must pass the number of a
  // BannerPosition value.
  bannerView = Primary()->CreateBanner(*unit, services::BannerSize::Standard(),
                                       static_cast<services::BannerPosition>(adPosition));
  engine::Ref<AdsManager> self(this);
  // The handlers go on before Load, so that no outcome can arrive with nobody listening. Each
  // request makes a new banner with events of its own, which is why they are added every time.
  bannerView->OnLoaded().Add(On<&AdsManager::HandleOnAdLoaded>(self));
  bannerView->OnFailedToLoad().Add(
      On<&AdsManager::HandleOnAdFailedToLoad, const services::AdError&>(self));
  bannerView->OnOpened().Add(On<&AdsManager::HandleOnAdOpened>(self));
  bannerView->OnClosed().Add(On<&AdsManager::HandleOnAdClosed>(self));
  bannerView->Load(services::LoadRequest{});
}

// Called at the first frame, after a popup closes, and after a failed load with the next index.
// The unit comes from indexPopup, so a caller that wants another unit changes that first.
void AdsManager::RequestInterstitial(const std::string&) {
  const std::string* unit = UnitInUse(popups, popupsTest, indexPopup);
  if (!unit) {
    engine::Log::Warning("no interstitial unit at index " + std::to_string(indexPopup));
    return;
  }
  interstitial = Primary()->CreateInterstitial(*unit);
  engine::Ref<AdsManager> self(this);
  interstitial->OnLoaded().Add(On<&AdsManager::HandleOnAdLoadedPopup>(self));
  interstitial->OnFailedToLoad().Add(
      On<&AdsManager::HandleOnAdFailedToLoadPopup, const services::AdError&>(self));
  interstitial->OnOpened().Add(On<&AdsManager::HandleOnAdOpenedPopup>(self));
  interstitial->OnClosed().Add(On<&AdsManager::HandleOnAdClosedPopup>(self));
  interstitial->Load(services::LoadRequest{});
}

void AdsManager::RequestRewardVideo(const std::string&) {
  const std::string* unit = UnitInUse(videos, videosTest, indexVideo);
  if (!unit) {
    engine::Log::Warning("no rewarded-video unit at index " + std::to_string(indexVideo));
    return;
  }
  rewardedAd = Primary()->CreateRewarded(*unit);
  engine::Ref<AdsManager> self(this);
  rewardedAd->OnLoaded().Add(On<&AdsManager::HandleRewardedAdLoadedVideo>(self));
  rewardedAd->OnFailedToLoad().Add(
      On<&AdsManager::HandleRewardedAdFailedToLoadVideo, const services::AdError&>(self));
  rewardedAd->OnOpened().Add(On<&AdsManager::HandleRewardedAdOpeningVideo>(self));
  rewardedAd->OnFailedToShow().Add(
      On<&AdsManager::HandleRewardedAdFailedToShowVideo, const services::AdError&>(self));
  // Earning and closing are separate notifications: the game's callback hangs on this one, the
  // return to the first unit on OnClosed.
  rewardedAd->OnEarnedReward().Add(
      On<&AdsManager::HandleUserEarnedRewardVideo, const services::Reward&>(self));
  rewardedAd->OnClosed().Add(On<&AdsManager::HandleRewardedAdClosedVideo>(self));
  rewardedAd->Load(services::LoadRequest{});
}

// --- Primary network notifications. They arrive on the network's thread: only the log,
// the indices and new requests happen here; game callbacks go to the main thread.

void AdsManager::HandleOnAdLoaded() {
  engine::Log::Info("HandleAdLoaded event received");
}

// With three banners, a failure at index 0 moves to 1 and one at 1 moves to 2; at 2 the test 2 < 2
// fails and retrying stops. The cast to int matters for an empty list: 0 < -1 is false, whereas an
// unsigned size() - 1 would wrap to a huge number.
void AdsManager::HandleOnAdFailedToLoad(const services::AdError&) {
  if (indexBanner < static_cast<int>(banners.size()) - 1) {
    ++indexBanner;
    RequestBanner(0);  // the top, whatever the failed banner's position
  }
}

// An opened banner ends the walk down the list; the next request starts from the first unit.
void AdsManager::HandleOnAdOpened() {
  engine::Log::Info("HandleAdOpened event received");
  indexBanner = 0;
}

void AdsManager::HandleOnAdClosed() {
  engine::Log::Info("HandleAdClosed event received");
  indexBanner = 0;
}

void AdsManager::HandleOnAdLoadedPopup() {
  engine::Log::Info("HandleAdLoaded event received");
}

// The index goes up before the request because RequestInterstitial reads it; in the other order
// the failed unit would be asked for again. After the last unit fails, no request follows and the
// index stays where it is.
void AdsManager::HandleOnAdFailedToLoadPopup(const services::AdError&) {
  if (indexPopup < static_cast<int>(popups.size()) - 1) {
    ++indexPopup;
    RequestInterstitial();
  }
}

void AdsManager::HandleOnAdOpenedPopup() {
  engine::Log::Info("HandleAdOpened event received");
}

// Closing one popup is what brings in the next. The index must be reset before the request, or the
// request would use the unit the list had last reached.
void AdsManager::HandleOnAdClosedPopup() {
  PostToMainThread(callbackPopup);
  indexPopup = 0;
  RequestInterstitial();
}

void AdsManager::HandleRewardedAdLoadedVideo() {
  engine::Log::Info("HandleRewardedAdLoaded event received");
}

void AdsManager::HandleRewardedAdFailedToLoadVideo(const services::AdError&) {
  if (indexVideo < static_cast<int>(videos.size()) - 1) {
    ++indexVideo;
    RequestRewardVideo();
  }
}

void AdsManager::HandleRewardedAdOpeningVideo() {
  engine::Log::Info("HandleRewardedAdOpening event received");
}

// A failed show only logs: indexVideo stays as it is, callbackVideo is not posted and no new video
// is requested.
void AdsManager::HandleRewardedAdFailedToShowVideo(const services::AdError& error) {
  engine::Log::Info("HandleRewardedAdFailedToShow event received with message: " + error.message);
}

// The reward callback is posted here and not on closing, so a video that closes without this
// notification posts nothing. indexVideo is left alone, so this request uses the current unit.
void AdsManager::HandleUserEarnedRewardVideo(const services::Reward&) {
  PostToMainThread(callbackVideo);
  RequestRewardVideo();
}

// The index returns to 0 before the request, which therefore begins with the first unit.
void AdsManager::HandleRewardedAdClosedVideo() {
  indexVideo = 0;
  RequestRewardVideo();
}

// --- Second network notifications

void AdsManager::RewardedVideoAdRewardedEvent(const services::Placement&) {
  // This is the same callbackVideo the primary network's reward posts, so whoever set it need not
  // know which network played the video.
  PostToMainThread(callbackVideo);
}

// Only the callback is shared with the primary network's close handler; indexPopup and its unit
// list play no part here.
void AdsManager::InterstitialAdClosedEvent() {
  PostToMainThread(callbackPopup);
}

// These handlers do nothing, but AttachSecondNetwork still registers each of them, so a changed
// parameter list must be changed there too.
void AdsManager::RewardedVideoAvailabilityChangedEvent(bool) {}
void AdsManager::RewardedVideoAdOpenedEvent() {}
void AdsManager::RewardedVideoAdClosedEvent() {}
void AdsManager::RewardedVideoAdStartedEvent() {}
void AdsManager::RewardedVideoAdEndedEvent() {}
void AdsManager::RewardedVideoAdShowFailedEvent(const services::AdError&) {}
void AdsManager::RewardedVideoAdClickedEvent(const services::Placement&) {}
void AdsManager::InterstitialAdReadyEvent() {}
void AdsManager::InterstitialAdShowSucceededEvent() {}
void AdsManager::InterstitialAdClickedEvent() {}
void AdsManager::InterstitialAdOpenedEvent() {}
void AdsManager::InterstitialAdLoadFailedEvent(const services::AdError&) {}
void AdsManager::InterstitialAdShowFailedEvent(const services::AdError&) {}

// The second network raises its events on the network object itself, not on each ad, so they are
// attached when the manager is enabled and not with every request. Second() asserts that the
// platform is there, which OnEnabled ensures by checking Attached() first.
void AdsManager::AttachSecondNetwork() {
  services::SecondAdNetwork* s = Second();
  using services::AdError;
  using services::Placement;
  engine::Ref<AdsManager> self(this);
  s->OnVideoOpened().Add(On<&AdsManager::RewardedVideoAdOpenedEvent>(self));
  s->OnVideoClosed().Add(On<&AdsManager::RewardedVideoAdClosedEvent>(self));
  s->OnVideoAvailabilityChanged().Add(
      On<&AdsManager::RewardedVideoAvailabilityChangedEvent, bool>(self));
  s->OnVideoStarted().Add(On<&AdsManager::RewardedVideoAdStartedEvent>(self));
  s->OnVideoEnded().Add(On<&AdsManager::RewardedVideoAdEndedEvent>(self));
  s->OnVideoRewarded().Add(On<&AdsManager::RewardedVideoAdRewardedEvent, const Placement&>(self));
  s->OnVideoShowFailed().Add(On<&AdsManager::RewardedVideoAdShowFailedEvent, const AdError&>(self));
  s->OnVideoClicked().Add(On<&AdsManager::RewardedVideoAdClickedEvent, const Placement&>(self));
  s->OnInterstitialReady().Add(On<&AdsManager::InterstitialAdReadyEvent>(self));
  s->OnInterstitialLoadFailed().Add(
      On<&AdsManager::InterstitialAdLoadFailedEvent, const AdError&>(self));
  s->OnInterstitialShown().Add(On<&AdsManager::InterstitialAdShowSucceededEvent>(self));
  s->OnInterstitialShowFailed().Add(
      On<&AdsManager::InterstitialAdShowFailedEvent, const AdError&>(self));
  s->OnInterstitialClicked().Add(On<&AdsManager::InterstitialAdClickedEvent>(self));
  s->OnInterstitialOpened().Add(On<&AdsManager::InterstitialAdOpenedEvent>(self));
  s->OnInterstitialClosed().Add(On<&AdsManager::InterstitialAdClosedEvent>(self));
}
