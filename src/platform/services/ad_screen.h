// The device screen as the simulated advertising networks share it: which banners are visible,
// which full-screen ad (if any) is on screen and for how much longer, and the application's focus,
// which a full-screen ad takes while it plays.
//
// One AdScreen is shared by both simulated networks, so that only one full-screen ad is on screen
// at a time. The application wires the focus sink to the runtime's focus handling; the networks
// call it on the main thread, from inside their Tick, as an operating system delivers focus
// changes on the main thread. A renderer can read State() to draw the ads.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/services/primary_ad_network.h"

namespace services {

enum class FullScreenKind {
  None,
  PrimaryInterstitial,
  PrimaryRewarded,
  PrimaryBannerTarget,  // the page a clicked banner opened
  SecondInterstitial,
  SecondRewarded,
};

const char* FullScreenKindName(FullScreenKind kind);  // "none", "primary interstitial", ...

struct VisibleBanner {
  std::string unitId;
  BannerPosition position = BannerPosition::Top;
  BannerSize size;
  friend bool operator==(const VisibleBanner&, const VisibleBanner&) = default;
};

struct AdScreenState {
  std::vector<VisibleBanner> banners;  // visible banners, oldest first
  FullScreenKind fullScreen = FullScreenKind::None;
  std::string fullScreenUnit;      // primary: the ad unit; second: the placement
  bool fullScreenStarted = false;  // false from Show until the Tick that puts it on screen
  double playSeconds = 0;          // how long it plays in all
  double remainingSeconds = 0;     // until it closes by itself
  bool BannerVisible() const { return !banners.empty(); }
};

// Where a visible banner shows on a screen of `width` x `height` UI layout units. A banner is
// sized in a phone's device pixels; it shows a quarter larger in units, as it reads on a phone.
struct BannerArea {
  float x = 0, y = 0, w = 0, h = 0;
};
BannerArea PlaceBanner(const VisibleBanner& banner, float width, float height);
// How far the visible banners reach in from the screen's top and bottom edges, in layout units
// (0 where none shows): the game's UI keeps clear of that.
void BannerInsets(const AdScreenState& state, float& top, float& bottom);

class AdScreen {
 public:
  using FocusSink = std::function<void(bool hasFocus)>;

  // The sink receives false when a full-screen ad takes the focus and true when it gives it
  // back. Set it before ticking the networks.
  void SetFocusSink(FocusSink sink);
  AdScreenState State() const;
  // Copies the state into `out`, reusing its storage: a renderer reading it every frame
  // allocates nothing once `out` has grown to fit.
  void Read(AdScreenState& out) const;

  // --- For the simulated networks (owner identifies the network) -------------------------------
  bool TryOccupy(const void* owner, FullScreenKind kind, std::string unit, double playSeconds);
  void MarkStarted(const void* owner, double remainingSeconds);
  void SetRemaining(const void* owner, double remainingSeconds);
  void Vacate(const void* owner);
  bool OccupiedBy(const void* owner) const;
  bool Occupied() const;
  void SetBanners(std::vector<VisibleBanner> banners);  // the primary network's banners
  void ReportFocus(bool hasFocus);  // runs the sink on the calling thread, no lock held

 private:
  mutable std::mutex mutex_;
  FocusSink sink_;
  const void* occupant_ = nullptr;
  AdScreenState state_;
};

}  // namespace services
