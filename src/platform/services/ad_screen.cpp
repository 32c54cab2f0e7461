/*
 * Keeps the shared screen state behind one mutex and lets one owner at a time hold the full-screen
 * slot. A network takes the slot with TryOccupy, reports progress with MarkStarted and
 * SetRemaining, and frees it with Vacate; those later calls do nothing unless the caller is the
 * occupant. Banners are set separately and do not depend on the slot. Readers get copies of the
 * state, so they hold no lock while using it.
 */
#include "platform/services/ad_screen.h"

#include <utility>

namespace services {

const char* FullScreenKindName(FullScreenKind kind) {
  switch (kind) {
    case FullScreenKind::None:
      return "none";
    case FullScreenKind::PrimaryInterstitial:
      return "primary interstitial";
    case FullScreenKind::PrimaryRewarded:
      return "primary rewarded";
    case FullScreenKind::PrimaryBannerTarget:
      return "primary banner target";
    case FullScreenKind::SecondInterstitial:
      return "second interstitial";
    case FullScreenKind::SecondRewarded:
      return "second rewarded";
  }
  return "?";
}

void AdScreen::SetFocusSink(FocusSink sink) {
  std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
}

AdScreenState AdScreen::State() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void AdScreen::Read(AdScreenState& out) const {
  std::lock_guard lock(mutex_);
  out = state_;
}

bool AdScreen::TryOccupy(const void* owner, FullScreenKind kind, std::string unit,
                         double playSeconds) {
  std::lock_guard lock(mutex_);
  // Refuses the current occupant too, so a second ad cannot overwrite the one in progress.
  if (occupant_ != nullptr) return false;
  occupant_ = owner;
  state_.fullScreen = kind;
  state_.fullScreenUnit = std::move(unit);
  // The slot is taken now, but the ad counts as started only after MarkStarted.
  state_.fullScreenStarted = false;
  state_.playSeconds = playSeconds;
  state_.remainingSeconds = playSeconds;
  return true;
}

void AdScreen::MarkStarted(const void* owner, double remainingSeconds) {
  std::lock_guard lock(mutex_);
  if (occupant_ != owner) return;
  state_.fullScreenStarted = true;
  state_.remainingSeconds = remainingSeconds;
}

void AdScreen::SetRemaining(const void* owner, double remainingSeconds) {
  std::lock_guard lock(mutex_);
  // Clamped at 0, so a tick that overshoots the end, say to -0.02, never shows as negative time.
  if (occupant_ == owner) state_.remainingSeconds = remainingSeconds < 0 ? 0 : remainingSeconds;
}

void AdScreen::Vacate(const void* owner) {
  std::lock_guard lock(mutex_);
  if (occupant_ != owner) return;
  occupant_ = nullptr;
  // Resets only the full-screen fields; the banners stay as they were.
  state_.fullScreen = FullScreenKind::None;
  state_.fullScreenUnit.clear();
  state_.fullScreenStarted = false;
  state_.playSeconds = 0;
  state_.remainingSeconds = 0;
}

bool AdScreen::OccupiedBy(const void* owner) const {
  std::lock_guard lock(mutex_);
  return occupant_ == owner;
}

bool AdScreen::Occupied() const {
  std::lock_guard lock(mutex_);
  return occupant_ != nullptr;
}

void AdScreen::SetBanners(std::vector<VisibleBanner> banners) {
  std::lock_guard lock(mutex_);
  state_.banners = std::move(banners);
}

void AdScreen::ReportFocus(bool hasFocus) {
  // The sink is copied under the lock and called after its release. It may then call State() or
  // SetFocusSink() itself, which would otherwise lock the same non-recursive mutex twice.
  FocusSink sink;
  {
    std::lock_guard lock(mutex_);
    sink = sink_;
  }
  if (sink) sink(hasFocus);
}

}  // namespace services
