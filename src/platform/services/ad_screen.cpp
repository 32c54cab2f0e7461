/*
 * Keeps the state of the ads on screen behind one mutex. A full-screen ad claims the single slot
 * with TryOccupy, updates it through MarkStarted and SetRemaining, and frees it with Vacate; calls
 * from anyone but the occupant change nothing. Banners are stored apart from the slot, so they can
 * change while it is taken. The free functions at the end turn banners into layout rectangles and
 * edge insets.
 */
#include "platform/services/ad_screen.h"

#include <algorithm>
#include <utility>

namespace services {
namespace {
constexpr float kBannerLarger = 1.25f;  // device pixels of a phone to layout units
}  // namespace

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
  // Reached only by a value outside the enumerators; without a default case, compilers can warn
  // when a new kind has no name.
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
  // Refuses the current occupant too, so an owner must vacate before it can show its next ad.
  if (occupant_ != nullptr) return false;
  // A null occupant means the slot is free, so the owner must not be null.
  occupant_ = owner;
  state_.fullScreen = kind;
  state_.fullScreenUnit = std::move(unit);
  state_.fullScreenStarted = false;
  state_.playSeconds = playSeconds;
  // Shows the full time until MarkStarted supplies the running value.
  state_.remainingSeconds = playSeconds;
  return true;
}

void AdScreen::MarkStarted(const void* owner, double remainingSeconds) {
  std::lock_guard lock(mutex_);
  // A late call from an owner that has already left must not alter the next occupant's ad.
  if (occupant_ != owner) return;
  state_.fullScreenStarted = true;
  state_.remainingSeconds = remainingSeconds;
}

void AdScreen::SetRemaining(const void* owner, double remainingSeconds) {
  std::lock_guard lock(mutex_);
  if (occupant_ == owner) state_.remainingSeconds = remainingSeconds < 0 ? 0 : remainingSeconds;
}

void AdScreen::Vacate(const void* owner) {
  std::lock_guard lock(mutex_);
  if (occupant_ != owner) return;
  occupant_ = nullptr;
  // Resets all that the occupant wrote but leaves the banners, which do not belong to the slot.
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
  FocusSink sink;
  {
    std::lock_guard lock(mutex_);
    // The sink is copied under the lock and run after it is released: the mutex is not recursive,
    // so a sink that called State() would otherwise deadlock.
    sink = sink_;
  }
  if (sink) sink(hasFocus);
}

BannerArea PlaceBanner(const VisibleBanner& banner, float width, float height) {
  BannerArea a;
  a.w = std::min(static_cast<float>(banner.size.width) * kBannerLarger, width);
  a.h = static_cast<float>(banner.size.height) * kBannerLarger;
  // Top centre is the starting point, and the tests below override one or both axes. A 320 x 50
  // banner becomes 400 x 62.5, so on a 1280 x 720 screen Bottom puts it at x 440, y 657.5.
  a.x = (width - a.w) / 2;
  using P = BannerPosition;
  const P p = banner.position;
  if (p == P::Bottom || p == P::BottomLeft || p == P::BottomRight) a.y = height - a.h;
  if (p == P::Center) a.y = (height - a.h) / 2;
  if (p == P::TopLeft || p == P::BottomLeft) a.x = 0;
  if (p == P::TopRight || p == P::BottomRight) a.x = width - a.w;
  return a;
}

void BannerInsets(const AdScreenState& state, float& top, float& bottom) {
  top = bottom = 0;
  for (const VisibleBanner& b : state.banners) {
    using P = BannerPosition;
    // Banners at the same edge do not add up; the tallest counts. Heights of 50 and 90 at the
    // bottom give 112.5, and a centred banner affects neither edge.
    const float h = static_cast<float>(b.size.height) * kBannerLarger;
    if (b.position == P::Top || b.position == P::TopLeft || b.position == P::TopRight)
      top = std::max(top, h);
    if (b.position == P::Bottom || b.position == P::BottomLeft || b.position == P::BottomRight)
      bottom = std::max(bottom, h);
  }
}

}  // namespace services
