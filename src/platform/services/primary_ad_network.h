// The primary advertising network, as the game sees it: banner, interstitial and rewarded-video
// handles per ad unit, each with a loaded flag and notifications.
//
// Ad unit identifiers are opaque texts chosen by the caller (they come from content). A handle is
// made for one unit, loaded with a LoadRequest and then shown; every load completes with either
// OnLoaded or OnFailedToLoad. The network sets a handle's loaded flag when its load completes and
// clears it when the handle is shown. A banner displays itself once loaded (until hidden or
// destroyed). A shown full-screen ad (interstitial or rewarded video) takes the application's
// focus while it plays, then closes.
//
// Notifications arrive on a thread of the network's own, never inside the call that caused them.
// Listeners may call back into the network and its handles from there (load, show, create), but
// must hand anything for the game to the main-thread dispatcher. A handle that the caller drops
// still delivers the notifications of work already started; after Destroy a handle delivers
// nothing more. Handle methods are safe from any thread and do nothing once the network is gone.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/ad_types.h"
#include "platform/services/notification.h"

namespace services {

// Banner positions, with the values the game stores (the game only ever passes Top, 0).
enum class BannerPosition {
  Top = 0,
  Bottom = 1,
  TopLeft = 2,
  TopRight = 3,
  BottomLeft = 4,
  BottomRight = 5,
  Center = 6,
};

const char* BannerPositionName(BannerPosition position);  // "top", "bottom", ... "center"

// Banner size in density-independent pixels.
struct BannerSize {
  int width = 320;
  int height = 50;
  static constexpr BannerSize Standard() { return {320, 50}; }
  friend bool operator==(const BannerSize&, const BannerSize&) = default;
};

// What a load asks for. An empty request (no keywords, no extras) is what the game sends.
struct LoadRequest {
  std::vector<std::string> keywords;
  std::map<std::string, std::string> extras;
};

// The reward of a rewarded video watched to the end.
struct Reward {
  double amount = 0;
  std::string type;
  friend bool operator==(const Reward&, const Reward&) = default;
};

// Passed to the initialisation's completion callback.
struct InitStatus {
  bool ready = true;
  std::string description;
};

class BannerHandle {
 public:
  virtual ~BannerHandle() = default;
  virtual const std::string& UnitId() const = 0;
  virtual BannerSize Size() const = 0;
  virtual BannerPosition Position() const = 0;

  virtual void Load(const LoadRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;     // displays the banner again after Hide (once it is loaded)
  virtual void Hide() = 0;     // removes it from the screen; it stays loaded
  virtual void Destroy() = 0;  // removes it for good; no notification follows

  Notification<>& OnLoaded() { return loaded_; }
  Notification<const AdError&>& OnFailedToLoad() { return failedToLoad_; }
  Notification<>& OnOpened() { return opened_; }  // the player opened the banner's target
  Notification<>& OnClosed() { return closed_; }  // the target closed; back in the application

 protected:
  NotificationSource<> loaded_;
  NotificationSource<const AdError&> failedToLoad_;
  NotificationSource<> opened_;
  NotificationSource<> closed_;
};

// What interstitials and rewarded videos share.
class FullScreenHandle {
 public:
  virtual ~FullScreenHandle() = default;
  virtual const std::string& UnitId() const = 0;

  virtual void Load(const LoadRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  // Shows the loaded ad. Without a loaded ad (or while another full-screen ad is on screen) the
  // handle reports OnFailedToShow instead.
  virtual void Show() = 0;
  virtual void Destroy() = 0;

  Notification<>& OnLoaded() { return loaded_; }
  Notification<const AdError&>& OnFailedToLoad() { return failedToLoad_; }
  Notification<>& OnOpened() { return opened_; }  // the ad is on screen
  Notification<const AdError&>& OnFailedToShow() { return failedToShow_; }
  Notification<>& OnClicked() { return clicked_; }
  Notification<>& OnClosed() { return closed_; }  // the ad left the screen

 protected:
  NotificationSource<> loaded_;
  NotificationSource<const AdError&> failedToLoad_;
  NotificationSource<> opened_;
  NotificationSource<const AdError&> failedToShow_;
  NotificationSource<> clicked_;
  NotificationSource<> closed_;
};

class InterstitialHandle : public FullScreenHandle {};

class RewardedHandle : public FullScreenHandle {
 public:
  // The player watched the video to the end; comes before OnClosed.
  Notification<const Reward&>& OnEarnedReward() { return earnedReward_; }

 protected:
  NotificationSource<const Reward&> earnedReward_;
};

class PrimaryAdNetwork {
 public:
  virtual ~PrimaryAdNetwork() = default;
  // Starts the network; onComplete (may be empty) runs on the network thread when it is ready.
  // Handles work before it completes.
  virtual void Initialize(std::function<void(const InitStatus&)> onComplete) = 0;
  virtual std::shared_ptr<BannerHandle> CreateBanner(std::string_view unitId, BannerSize size,
                                                     BannerPosition position) = 0;
  virtual std::shared_ptr<InterstitialHandle> CreateInterstitial(std::string_view unitId) = 0;
  virtual std::shared_ptr<RewardedHandle> CreateRewarded(std::string_view unitId) = 0;
};

}  // namespace services
