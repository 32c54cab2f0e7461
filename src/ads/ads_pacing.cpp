// When AdsManager does its advertising work: attaching to the second network when enabled,
// starting both networks before its first frame, the 90-second offer timer, the return rule
// on focus and pause reporting.
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "ads/ads_manager.h"
#include "frame/ilog.h"
#include "frame/popup_manager.h"
#include "platform/engine/runtime.h"
#include "platform/services/device_clock.h"
#include "platform/services/platform_services.h"
#include "platform/services/primary_ad_network.h"
#include "platform/services/second_ad_network.h"

namespace {

constexpr float kOfferSeconds = 90.0f;
constexpr int kAbsenceSeconds = 90;

// One shared completion callback for the primary network's start.
const std::function<void(const services::InitStatus&)>& InitDone() {
  static const std::function<void(const services::InitStatus&)> done =
      [](const services::InitStatus&) {};
  return done;
}

// Shortest text that reads back as the same value, whatever the locale.
std::string Number(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

}  // namespace

void AdsManager::OnEnabled() {
  if (!Attached()) return;
  AttachSecondNetwork();
}

void AdsManager::OnFirstFrame() {
  // A copy made while another manager survives goes at the end of the frame; it must not start
  // the networks a second time, nor pace offers of its own.
  if (!Attached() || Instance.Get() != this) return;
  Primary()->Initialize(InitDone());
  RequestInterstitial();
  RequestRewardVideo();
  Second()->CheckIntegration();
  Second()->Initialize(appKey);
  Second()->LoadInterstitial();
}

void AdsManager::OnFrame() {
  // Only play counts: on a phone the game's frames stop while a full-screen ad or another app
  // holds the focus. Counting on would offer an interstitial over a playing video, where it
  // cannot show and the pause popup never comes.
  if (!isShowAds || Instance.Get() != this || !Rt().HasFocus()) return;
  timeShowAds += static_cast<float>(Rt().Time().deltaTime);
  if (timeShowAds < kOfferSeconds) return;
  timeShowAds = 0;  // the excess over 90 s is dropped
  PopupManager* popups = PopupManager::instance.Get();
  if (popups && !popups->CheckPopup()) OnShowAds();
}

void AdsManager::OnFocusChanged(bool hasFocus) {
  if (!Attached() || Instance.Get() != this) return;
  // Seconds with fraction from 0001-01-01T00:00:00 to the device's local time.
  double t = Clock().Now().LocalSecondsSinceYear1();
  if (!hasFocus) {
    timeleft = t;
    ILog::LogDebug("Time Left: " + Number(t));
    return;
  }
  timeback = t;
  ILog::LogDebug("Time Back: " + Number(t));
  double delta = std::trunc(timeback - timeleft);
  int d = delta >= std::numeric_limits<int>::max()   ? std::numeric_limits<int>::max()
          : delta <= std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
                                                     : static_cast<int>(delta);
  ILog::LogDebug("Delta Time: " + std::to_string(d));
  if (d >= kAbsenceSeconds) {
    if (isAds) {
      isAds = false;
      return;
    }
    OnShowAds();
  }
  if (isAds) isAds = false;
}

void AdsManager::OnPauseChanged(bool paused) {
  if (!Attached()) return;
  Second()->ReportPause(paused);
}
