// The one persistent manager of calendar days, the daily gift, the free spin, the balance
// writes, and advertising: unit lists with rotation, requests, shows with their callbacks, the
// handlers of both networks, and the pacing of interstitial offers. The balance writes are its
// BalanceLedger (economy), the days, the gift and the spin its DailyCycle (engagement); it holds
// both, and the rewarded videos the daily reward asks for, for the folders below it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "economy/balance_ledger.h"
#include "engagement/daily_cycle.h"
#include "engagement/rewarded_video.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/routine.h"

namespace engine {
class PreferenceBatch;
class PreferenceStore;
}  // namespace engine
namespace services {
struct PlatformServices;
class DeviceClock;
class PrimaryAdNetwork;
class SecondAdNetwork;
class BannerHandle;
class InterstitialHandle;
class RewardedHandle;
struct AdError;
struct Reward;
struct Placement;
}  // namespace services

using ShowAds = engine::Callback;  // the callback type of EventShowAds

class AdsManager : public engine::Component,
                   public BalanceLedger,
                   public DailyCycle,
                   public RewardedVideos {
 public:
  // The surviving manager; empty until one attaches.
  static inline engine::Ref<AdsManager> Instance;

  // --- Day clock, daily gift, free spin (DailyCycle: nextDay, dailyGift, spinData, ClaimDay,
  // SetClaimDay, SetFreeSpin, CheckNextDay) and balances (BalanceLedger: coin, gem, AddCoin,
  // AddGem, AddBalances, PayWith)

  // --- Advertising (scene data)
  bool isTestAds = false;                                        // use the test unit lists
  std::vector<std::string> banners, popups, videos;              // production units
  std::vector<std::string> bannersTest, popupsTest, videosTest;  // test units
  int indexBanner = 0, indexPopup = 0, indexVideo = 0;           // the unit in use of each kind
  bool isAds = false;  // a full-screen ad was shown since the last return of focus
  // Raised on the main thread when an interstitial is offered.
  static inline engine::AtomicEvent EventShowAds;

  // --- Pacing (scene data)
  bool isShowAds = false;  // the offer timer runs
  float timeShowAds = 0;   // game time since the last timer offer
  std::string appKey;      // the second network's application key (a build setting)

  // All calls below are for the main thread.
  void CheckShowDailyReward();  // the daily check, 1 s of game time from now

  // Replaces the banner with a new request of the first unit at `adPosition` (a BannerPosition).
  void ShowBanner(int adPosition);
  // Shows the primary rewarded video, else the second network's; `action` runs on the main
  // thread once the reward is granted (never when nothing could show).
  void ShowRewardVideo(engine::Callback action) override;
  // Shows the second network's rewarded video: true when it was available and shows.
  bool ShowVideoRewardBackup(engine::Callback callback);
  // Shows an interstitial of either network: true when one shows; `action` then runs on the
  // main thread after it has closed.
  bool ShowPopupAds(engine::Callback action);
  // Shows the second network's interstitial only: true when it shows.
  bool ShowPopupBackup(engine::Callback callback);
  bool isCheckAvailablePopup() const;              // true when a primary interstitial is loaded
  bool isCheckRewardAvailable() const;             // true when a primary rewarded video is loaded
  void OnShowAds();                                // raises EventShowAds
  void OnCallEvent(const std::string& eventName);  // an analytics hook; does nothing here
  void LogEvent(const std::string& str);           // an analytics hook; does nothing here

  // Primary network notifications: each runs on the network's thread. They touch only the
  // log, the unit indices and new requests; game callbacks go to the main thread.
  void HandleOnAdLoaded();                                           // banner: logged
  void HandleOnAdFailedToLoad(const services::AdError& error);       // banner: the next unit
  void HandleOnAdOpened();                                           // banner: back to unit 0
  void HandleOnAdClosed();                                           // banner: back to unit 0
  void HandleOnAdLoadedPopup();                                      // interstitial: logged
  void HandleOnAdFailedToLoadPopup(const services::AdError& error);  // the next unit
  void HandleOnAdOpenedPopup();                                      // interstitial: logged
  void HandleOnAdClosedPopup();        // posts the show's callback; requests unit 0 again
  void HandleRewardedAdLoadedVideo();  // logged
  void HandleRewardedAdFailedToLoadVideo(const services::AdError& error);  // the next unit
  void HandleRewardedAdOpeningVideo();                                     // logged
  void HandleRewardedAdFailedToShowVideo(const services::AdError& error);  // logged
  void HandleUserEarnedRewardVideo(const services::Reward& reward);        // posts the callback
  void HandleRewardedAdClosedVideo();                                      // requests unit 0 again

 protected:
  // NOTE: without a preference store, a device clock, the main-thread queue or either ad
  // network the manager logs once at creation, does not become Instance and stays inert.
  void OnCreate() override;
  void OnEnabled() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnFocusChanged(bool hasFocus) override;
  void OnPauseChanged(bool paused) override;

 private:
  engine::Routine DelayShowDailyReward();
  const services::DeviceClock& Clock() const;   // the clock in use (a script may swap it)
  services::PrimaryAdNetwork* Primary() const;  // the networks checked at creation
  services::SecondAdNetwork* Second() const;
  bool Attached() const { return prefs_ != nullptr; }

  void RequestBanner(int adPosition, const std::string& id = "");
  void RequestInterstitial(const std::string& id = "");
  void RequestRewardVideo(const std::string& id = "");
  // The unit in use of a kind, or nullptr when the index is past the list in use.
  const std::string* UnitInUse(const std::vector<std::string>& production,
                               const std::vector<std::string>& test, int index) const;
  void PostToMainThread(engine::Callback& callback);  // posts and clears it
  void AttachSecondNetwork();

  // Second network notifications, on the network's thread.
  void RewardedVideoAdRewardedEvent(const services::Placement& placement);  // posts the callback
  void InterstitialAdClosedEvent();                                         // posts the callback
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

  engine::PreferenceStore* prefs_ = nullptr;        // set at creation; null while inert
  services::PlatformServices* platform_ = nullptr;  // likewise
  std::shared_ptr<services::BannerHandle> bannerView;
  std::shared_ptr<services::InterstitialHandle> interstitial;
  std::shared_ptr<services::RewardedHandle> rewardedAd;
  engine::Callback callbackPopup;  // runs once after the interstitial now shown has closed
  engine::Callback callbackVideo;  // runs once when the video now shown grants its reward
  double timeleft = 0;             // clock reading at the last loss of focus
  double timeback = 0;             // clock reading at the last return of focus
};

// Registers AdsManager and its records' fields with the runtime's type registry.
void RegisterAdsTypes();
