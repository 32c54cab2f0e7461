// The second advertising network, as the game sees it: one interstitial and rewarded videos for
// the whole application, identified by an application key, with notifications.
//
// The game starts it with Initialize(appKey) (a text of nine lower-case hexadecimal digits),
// loads an interstitial with LoadInterstitial and shows it when InterstitialReady(). Rewarded
// videos load by themselves once the network is initialised; RewardedVideoAvailable() tells
// whether one can be shown, and OnVideoAvailabilityChanged reports every change. A shown ad takes
// the application's focus while it plays. ReportPause passes the application's pause state on.
//
// Notifications arrive on the network's own thread, never inside the call that caused them, in
// the order the network raises them. Listeners are attached with Add and stay until removed; they
// must hand anything for the game to the main-thread dispatcher. All methods are safe from any
// thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/services/ad_types.h"
#include "platform/services/notification.h"

namespace services {

// The placement of a rewarded video and the reward it pays.
struct Placement {
  std::string name;
  std::string rewardName;
  int rewardAmount = 0;
  friend bool operator==(const Placement&, const Placement&) = default;
};

class SecondAdNetwork {
 public:
  virtual ~SecondAdNetwork() = default;

  // Starts the network for the application. A malformed key is logged and leaves the network
  // unstarted: its loads then fail with ad_error::kNotInitialised.
  virtual void Initialize(std::string_view appKey) = 0;
  // Checks the integration and writes a report to the engine's log; true when it is complete.
  virtual bool CheckIntegration() = 0;

  virtual void LoadInterstitial() = 0;
  virtual bool InterstitialReady() const = 0;
  virtual void ShowInterstitial(std::string_view placement = {}) = 0;

  virtual bool RewardedVideoAvailable() const = 0;
  virtual void ShowRewardedVideo(std::string_view placement = {}) = 0;

  // The application was paused (true) or resumed (false).
  virtual void ReportPause(bool paused) = 0;

  // Rewarded videos.
  Notification<>& OnVideoOpened() { return videoOpened_; }
  Notification<>& OnVideoClosed() { return videoClosed_; }
  Notification<bool>& OnVideoAvailabilityChanged() { return videoAvailabilityChanged_; }
  Notification<>& OnVideoStarted() { return videoStarted_; }
  Notification<>& OnVideoEnded() { return videoEnded_; }
  Notification<const Placement&>& OnVideoRewarded() { return videoRewarded_; }
  Notification<const AdError&>& OnVideoShowFailed() { return videoShowFailed_; }
  Notification<const Placement&>& OnVideoClicked() { return videoClicked_; }

  // The interstitial.
  Notification<>& OnInterstitialReady() { return interstitialReady_; }
  Notification<const AdError&>& OnInterstitialLoadFailed() { return interstitialLoadFailed_; }
  Notification<>& OnInterstitialShown() { return interstitialShown_; }  // shown successfully
  Notification<const AdError&>& OnInterstitialShowFailed() { return interstitialShowFailed_; }
  Notification<>& OnInterstitialClicked() { return interstitialClicked_; }
  Notification<>& OnInterstitialOpened() { return interstitialOpened_; }
  Notification<>& OnInterstitialClosed() { return interstitialClosed_; }

 protected:
  NotificationSource<> videoOpened_;
  NotificationSource<> videoClosed_;
  NotificationSource<bool> videoAvailabilityChanged_;
  NotificationSource<> videoStarted_;
  NotificationSource<> videoEnded_;
  NotificationSource<const Placement&> videoRewarded_;
  NotificationSource<const AdError&> videoShowFailed_;
  NotificationSource<const Placement&> videoClicked_;
  NotificationSource<> interstitialReady_;
  NotificationSource<const AdError&> interstitialLoadFailed_;
  NotificationSource<> interstitialShown_;
  NotificationSource<const AdError&> interstitialShowFailed_;
  NotificationSource<> interstitialClicked_;
  NotificationSource<> interstitialOpened_;
  NotificationSource<> interstitialClosed_;
};

}  // namespace services
