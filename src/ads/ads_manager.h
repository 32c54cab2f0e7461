// The one persistent manager of calendar days, the daily gift, the free spin, the balance
// writes, and advertising: unit lists with rotation, requests, shows with their callbacks, the
// handlers of both networks, and the pacing of interstitial offers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engagement/daily_records.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/routine.h"

namespace services {
class BannerHandle;
class InterstitialHandle;
class RewardedHandle;
struct AdError;
struct Reward;
struct Placement;
}  // namespace services

using ShowAds = engine::Callback;  // the callback type of EventShowAds

class AdsManager : public engine::Component {
 public:
  static inline engine::Ref<AdsManager> Instance;  // the surviving manager

  // --- Day clock, daily gift, free spin, balances
  NextDay nextDay;
  DailyGift dailyGift;
  SpinData spinData;  // isFree starts from the scene data and is never read back
  int coin = 0;       // the gold balance assigned last
  int gem = 0;        // the gem balance assigned last

  // --- Advertising (scene data)
  bool isTestAds = false;
  std::vector<std::string> banners, popups, videos;              // production units
  std::vector<std::string> bannersTest, popupsTest, videosTest;  // test units
  int indexBanner = 0, indexPopup = 0, indexVideo = 0;
  bool isAds = false;  // a full-screen ad was shown since the last return of focus
  static inline engine::AtomicEvent EventShowAds;  // raised when an interstitial is offered

  // --- Pacing (scene data)
  bool isShowAds = false;  // the offer timer runs
  float timeShowAds = 0;   // game time since the last timer offer
  std::string appKey;      // the second network's application key (a build setting)

  void AddCoin(int amount);
  void AddGem(int amount);
  void SetClaimDay();
  void SetFreeSpin();
  void CheckShowDailyReward();  // the daily check, 1 s of game time from now
  bool CheckNextDay();

  void ShowBanner(int adPosition);
  void ShowRewardVideo(engine::Callback action);
  bool ShowVideoRewardBackup(engine::Callback callback);
  bool ShowPopupAds(engine::Callback action);
  bool ShowPopupBackup(engine::Callback callback);
  bool isCheckAvailablePopup() const;
  bool isCheckRewardAvailable() const;
  void OnShowAds();
  void OnCallEvent(const std::string& eventName);
  void LogEvent(const std::string& str);

  // Primary network notifications.
  void HandleOnAdLoaded();
  void HandleOnAdFailedToLoad(const services::AdError& error);
  void HandleOnAdOpened();
  void HandleOnAdClosed();
  void HandleOnAdLoadedPopup();
  void HandleOnAdFailedToLoadPopup(const services::AdError& error);
  void HandleOnAdOpenedPopup();
  void HandleOnAdClosedPopup();
  void HandleRewardedAdLoadedVideo();
  void HandleRewardedAdFailedToLoadVideo(const services::AdError& error);
  void HandleRewardedAdOpeningVideo();
  void HandleRewardedAdFailedToShowVideo(const services::AdError& error);
  void HandleUserEarnedRewardVideo(const services::Reward& reward);
  void HandleRewardedAdClosedVideo();

 protected:
  void OnCreate() override;
  void OnEnabled() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnFocusChanged(bool hasFocus) override;
  void OnPauseChanged(bool paused) override;

 private:
  void GetNextDay();
  void GetDailyGiftData();
  void CheckDailyReward();
  engine::Routine DelayShowDailyReward();
  void OnRefreshFreeSpin();
  void RefreshDailyGift();
  void RefreshDayWhenNextDay();
  void ResetDailyGiftWhenTickFullDay();
  void AddBalance(const char* key, int amount, int& kept, bool gold);

  void RequestBanner(int adPosition, const std::string& id = "");
  void RequestInterstitial(const std::string& id = "");
  void RequestRewardVideo(const std::string& id = "");
  // The unit in use of a kind, or nullptr when the index is past the list in use.
  const std::string* UnitInUse(const std::vector<std::string>& production,
                               const std::vector<std::string>& test, int index) const;
  void PostToMainThread(engine::Callback& callback);  // posts and clears it
  void AttachSecondNetwork();

  // Second network notifications.
  void RewardedVideoAdRewardedEvent(const services::Placement& placement);
  void InterstitialAdClosedEvent();
  void RewardedVideoAvailabilityChangedEvent(bool available);
  void RewardedVideoAdOpenedEvent();
  void RewardedVideoAdClosedEvent();
  void RewardedVideoAdStartedEvent();
  void RewardedVideoAdEndedEvent();
  void RewardedVideoAdShowFailedEvent(const services::AdError& error);
  void RewardedVideoAdClickedEvent(const services::Placement& placement);
  void InterstitialAdReadyEvent();
  void InterstitialAdShowSucceededEvent();
  void InterstitialAdClickedEvent();
  void InterstitialAdOpenedEvent();
  void InterstitialAdLoadFailedEvent(const services::AdError& error);
  void InterstitialAdShowFailedEvent(const services::AdError& error);

  std::shared_ptr<services::BannerHandle> bannerView;
  std::shared_ptr<services::InterstitialHandle> interstitial;
  std::shared_ptr<services::RewardedHandle> rewardedAd;
  engine::Callback callbackPopup;  // runs once after the interstitial now shown has closed
  engine::Callback callbackVideo;  // runs once when the video now shown grants its reward
  double timeleft = 0;             // clock reading at the last loss of focus
  double timeback = 0;             // clock reading at the last return of focus
};

void RegisterAdsTypes();
