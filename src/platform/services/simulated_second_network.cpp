/*
 * Plays an ad network with one interstitial slot and a rewarded video that refills itself. Public
 * calls take the simulator's mutex, change flags and queue events; Tick runs the events that are
 * due, and these change the state and append steps that raise listeners on the network thread or
 * report focus on the main thread. A show goes from BeginShowLocked, which occupies the shared
 * screen, through StartShowingLocked to CloseShowingLocked, with showing_ holding its state. The
 * helpers ending in Locked, and ScheduleNotification, take no lock and rely on the mutex being
 * held.
 */
#include "platform/services/simulated_second_network.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/engine/log.h"

namespace services {
namespace {

using Steps = detail::NetworkSimulator::Steps;

// The false flag marks a step for the network thread; the order of the pushes is the order in
// which listeners hear of events.
void NetworkStep(Steps& steps, std::function<void()> run) {
  steps.push_back({false, std::move(run)});
}

// The true flag marks a step for the main thread, used here only for focus reports.
void MainStep(Steps& steps, std::function<void()> run) {
  steps.push_back({true, std::move(run)});
}

}  // namespace

// Without a given screen the network makes its own, so screen_ is never null afterwards.
SimulatedSecondNetwork::SimulatedSecondNetwork(std::shared_ptr<AdScreen> screen)
    : screen_(screen ? std::move(screen) : std::make_shared<AdScreen>()), sim_("second-ads") {}

SimulatedSecondNetwork::~SimulatedSecondNetwork() {
  // The simulator stops first because its queued events and steps use this object's members. The
  // screen may outlive this network, so an ad still showing gives its place back.
  sim_.Stop();
  std::lock_guard lock(sim_.Mutex());
  if (showing_) screen_->Vacate(this);
}

// The length is checked first, then each character: "12ab34cd5" passes, "12AB34CD5" fails on the
// capital A and "12ab34cd" on its length.
bool SimulatedSecondNetwork::IsValidAppKey(std::string_view appKey) {
  if (appKey.size() != 9) return false;
  return std::all_of(appKey.begin(), appKey.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A delay of 0 means the next Tick, so a listener is never raised from inside the call that caused
// the notification.
void SimulatedSecondNetwork::ScheduleNotification(std::function<void()> notify) {
  sim_.Schedule(0, [notify = std::move(notify)](Steps& steps) { NetworkStep(steps, notify); });
}

void SimulatedSecondNetwork::Initialize(std::string_view appKey) {
  std::lock_guard lock(sim_.Mutex());
  if (started_) {
    engine::Log::Warning("second ads: Initialize called again; ignored");
    return;
  }
  // A refused key leaves started_ false, so a later call with a valid key is still accepted.
  if (!IsValidAppKey(appKey)) {
    engine::Log::Error("second ads: the application key \"" + std::string(appKey) +
                       "\" is not valid (nine lower-case hexadecimal digits expected); the "
                       "network is not started");
    return;
  }
  started_ = true;
  // Kept so that LoadInterstitial can count its delay from the end of the start.
  initDue_ = sim_.Now() + profile_.initSeconds;
  engine::Log::Info("second ads: starting with application key " + std::string(appKey) +
                    " (simulated network)");
  // initialised_ must be set before the call, since UpdateVideoLocked does nothing until then;
  // this begins the first video load.
  sim_.Schedule(profile_.initSeconds, [this](Steps&) {
    initialised_ = true;
    UpdateVideoLocked();
  });
}

bool SimulatedSecondNetwork::CheckIntegration() {
  std::lock_guard lock(sim_.Mutex());
  engine::Log::Info("second ads: integration check: simulated network, nothing to verify");
  engine::Log::Info("second ads: integration check: listeners attached: video " +
                    std::to_string(videoOpened_.Count() + videoClosed_.Count() +
                                   videoAvailabilityChanged_.Count() + videoStarted_.Count() +
                                   videoEnded_.Count() + videoRewarded_.Count() +
                                   videoShowFailed_.Count() + videoClicked_.Count()) +
                    ", interstitial " +
                    std::to_string(interstitialReady_.Count() + interstitialLoadFailed_.Count() +
                                   interstitialShown_.Count() + interstitialShowFailed_.Count() +
                                   interstitialClicked_.Count() + interstitialOpened_.Count() +
                                   interstitialClosed_.Count()));
  engine::Log::Info(std::string("second ads: integration check: ") +
                    (started_ ? "started" : "not started yet") + "; integration complete");
  // The result is true even before Initialize; only the log tells whether the network has started.
  return true;
}

// --- Interstitial ------------------------------------------------------------------------------

void SimulatedSecondNetwork::LoadInterstitial() {
  std::lock_guard lock(sim_.Mutex());
  if (!started_) {
    ScheduleNotification([this] {
      interstitialLoadFailed_.Raise({ad_error::kNotInitialised, "The network is not started"});
    });
    return;
  }
  // interstitialLoad_ is the id of the pending load, 0 for none. A second request joins the first,
  // so one load gives one notification.
  if (interstitialLoad_ != 0) {
    engine::Log::Info("second ads: an interstitial is already loading");
    return;
  }
  // Copied, so a profile changed during the load does not alter its outcome.
  const AdBehaviour behaviour = profile_.interstitial;
  // Asked at 1 s with the start due at 3 s and loadSeconds 2, the delay is 3 - 1 + 2 = 4 and the
  // load completes at 5 s. Asked at 10 s, after the start, the delay is just 2.
  const double from = std::max(sim_.Now(), initDue_);
  interstitialLoad_ =
      sim_.Schedule(from - sim_.Now() + behaviour.loadSeconds, [this, behaviour](Steps& steps) {
        interstitialLoad_ = 0;
        // A load without fill also clears an interstitial that was still ready from an earlier
        // load.
        hasInterstitial_ = behaviour.fill;
        if (behaviour.fill) {
          NetworkStep(steps, [this] { interstitialReady_.Raise(); });
        } else {
          const AdError error{behaviour.errorCode, behaviour.errorMessage};
          NetworkStep(steps, [this, error] { interstitialLoadFailed_.Raise(error); });
        }
      });
}

bool SimulatedSecondNetwork::InterstitialReady() const {
  std::lock_guard lock(sim_.Mutex());
  return hasInterstitial_;
}

void SimulatedSecondNetwork::ShowInterstitial(std::string_view placement) {
  std::lock_guard lock(sim_.Mutex());
  auto fail = [this](AdError error) {
    ScheduleNotification([this, error] { interstitialShowFailed_.Raise(error); });
  };
  if (!hasInterstitial_) {
    fail({ad_error::kNotReady, "No interstitial is ready"});
    return;
  }
  // Tested before the ad is used up, so a busy screen leaves it ready for another try.
  if (screen_->Occupied()) {
    fail({ad_error::kScreenBusy, "Another full-screen ad is on screen"});
    return;
  }
  // Cleared before the showFails test: a show that fails this way costs the ad, and the game has
  // to load again.
  hasInterstitial_ = false;
  if (profile_.interstitial.showFails) {
    fail({ad_error::kShowFailed, profile_.interstitial.showError});
    return;
  }
  // The mutex held here is this network's own and does not cover the shared screen, so occupying
  // it can still fail; the ad is then put back.
  if (!BeginShowLocked(FullScreenKind::SecondInterstitial, placement)) {
    hasInterstitial_ = true;
    fail({ad_error::kScreenBusy, "Another full-screen ad is on screen"});
  }
}

// --- Rewarded videos ---------------------------------------------------------------------------

bool SimulatedSecondNetwork::RewardedVideoAvailable() const {
  std::lock_guard lock(sim_.Mutex());
  return videoAvailable_;
}

void SimulatedSecondNetwork::ShowRewardedVideo(std::string_view placement) {
  std::lock_guard lock(sim_.Mutex());
  auto fail = [this](AdError error) {
    ScheduleNotification([this, error] { videoShowFailed_.Raise(error); });
  };
  if (!videoAvailable_) {
    fail({ad_error::kNotReady, "No rewarded video is available"});
    return;
  }
  if (screen_->Occupied()) {
    fail({ad_error::kScreenBusy, "Another full-screen ad is on screen"});
    return;
  }
  videoAvailable_ = false;
  if (profile_.rewarded.showFails) {
    // No ad reaches the screen, so StartShowingLocked will not report the lost availability. It is
    // raised here after the failure, and the next video starts loading at once.
    fail({ad_error::kShowFailed, profile_.rewarded.showError});
    ScheduleNotification([this] { videoAvailabilityChanged_.Raise(false); });
    UpdateVideoLocked();
    return;
  }
  if (!BeginShowLocked(FullScreenKind::SecondRewarded, placement)) {
    videoAvailable_ = true;
    fail({ad_error::kScreenBusy, "Another full-screen ad is on screen"});
  }
}

// Keeps the video's availability in line with the profile: while "fill" holds, a video becomes
// available "after" seconds after none is; without it, an available video is withdrawn.
void SimulatedSecondNetwork::UpdateVideoLocked() {
  if (!initialised_) return;
  if (!profile_.rewarded.fill) {
    // Without the cancel the pending load would still run after fill was switched off; the zeroed
    // id lets a later fill schedule a new one.
    if (videoReload_ != 0) sim_.Cancel(videoReload_);
    videoReload_ = 0;
    if (videoAvailable_) {
      videoAvailable_ = false;
      ScheduleNotification([this] { videoAvailabilityChanged_.Raise(false); });
    }
    return;
  }
  const bool showingVideo = showing_ && showing_->kind == FullScreenKind::SecondRewarded;
  // One load at most is pending, and none starts while a video is showing. CloseShowingLocked
  // calls here again, so with loadSeconds 5 a video closed at 40 s is replaced at 45 s.
  if (videoAvailable_ || videoReload_ != 0 || showingVideo) return;
  videoReload_ = sim_.Schedule(profile_.rewarded.loadSeconds, [this](Steps& steps) {
    videoReload_ = 0;
    if (!profile_.rewarded.fill || videoAvailable_) return;
    videoAvailable_ = true;
    NetworkStep(steps, [this] { videoAvailabilityChanged_.Raise(true); });
  });
}

// --- Showing -----------------------------------------------------------------------------------

bool SimulatedSecondNetwork::BeginShowLocked(FullScreenKind kind, std::string_view placement) {
  const AdBehaviour& behaviour =
      kind == FullScreenKind::SecondRewarded ? profile_.rewarded : profile_.interstitial;
  const std::string name(placement.empty() ? kDefaultPlacement : placement);
  // On failure nothing has changed yet, so the caller can restore its flag and report the busy
  // screen.
  if (!screen_->TryOccupy(this, kind, name, behaviour.playSeconds)) return false;
  Showing s;
  s.kind = kind;
  s.placement = name;
  // The ad keeps this copy until it closes, whatever happens to the profile meanwhile.
  s.behaviour = behaviour;
  showing_ = std::move(s);
  sim_.Schedule(0, [this](Steps& steps) { StartShowingLocked(steps); });
  return true;
}

void SimulatedSecondNetwork::StartShowingLocked(Steps& steps) {
  if (!showing_ || showing_->started) return;
  Showing& s = *showing_;
  s.started = true;
  screen_->MarkStarted(this, s.behaviour.playSeconds);
  // The step holds its own reference to the screen and does not go through this object to reach
  // it.
  auto screen = screen_;
  MainStep(steps, [screen] { screen->ReportFocus(false); });
  if (s.kind == FullScreenKind::SecondInterstitial) {
    NetworkStep(steps, [this] { interstitialOpened_.Raise(); });
    NetworkStep(steps, [this] { interstitialShown_.Raise(); });
  } else {
    NetworkStep(steps, [this] { videoOpened_.Raise(); });
    // Reports the flag that ShowRewardedVideo cleared when the show was accepted.
    NetworkStep(steps, [this] { videoAvailabilityChanged_.Raise(false); });
    NetworkStep(steps, [this] { videoStarted_.Raise(); });
  }
  // EndShowing came before the start, so the ad opens and closes within one Tick, both in order on
  // the same list. The call empties showing_, which s refers into, so s must not be used after it.
  if (s.closeRequested) {
    CloseShowingLocked(steps);
    return;
  }
  s.closeEvent =
      sim_.Schedule(s.behaviour.playSeconds, [this](Steps& later) { CloseShowingLocked(later); });
}

void SimulatedSecondNetwork::CloseShowingLocked(Steps& steps) {
  if (!showing_) return;
  // Moved out and reset first, so that UpdateVideoLocked below no longer sees a video on screen
  // and can schedule the next.
  Showing s = std::move(*showing_);
  showing_.reset();
  if (s.closeEvent != 0) sim_.Cancel(s.closeEvent);
  screen_->Vacate(this);
  if (s.kind == FullScreenKind::SecondInterstitial) {
    NetworkStep(steps, [this] { interstitialClosed_.Raise(); });
  } else {
    // Only skip forfeits the reward: a video ended early by EndShowing(false) counts as watched to
    // the end.
    if (s.behaviour.completes && !s.skip) {
      // llround takes halves away from zero, so a rewardAmount of 2.5 is paid as 3.
      const Placement placement{s.placement, s.behaviour.rewardType,
                                static_cast<int>(std::llround(s.behaviour.rewardAmount))};
      NetworkStep(steps, [this] { videoEnded_.Raise(); });
      NetworkStep(steps, [this, placement] { videoRewarded_.Raise(placement); });
    }
    NetworkStep(steps, [this] { videoClosed_.Raise(); });
    UpdateVideoLocked();
  }
  auto screen = screen_;
  // Pushed last, so focus returns after the closing notifications.
  MainStep(steps, [screen] { screen->ReportFocus(true); });
}

void SimulatedSecondNetwork::ReportPause(bool paused) {
  std::lock_guard lock(sim_.Mutex());
  if (paused_ == paused) return;
  paused_ = paused;
  engine::Log::Info(paused ? "second ads: application paused" : "second ads: application resumed");
}

// --- Simulation --------------------------------------------------------------------------------

void SimulatedSecondNetwork::Tick(double seconds) {
  sim_.Tick(seconds, [this] {
    if (!showing_ || !showing_->started || showing_->closeEvent == 0) return;
    // The closing event is the only clock for the ad: due at 30 s with the time at 12 s, the
    // screen is told 18 s remain.
    if (auto due = sim_.DueOf(showing_->closeEvent)) {
      screen_->SetRemaining(this, *due - sim_.Now());
    }
  });
}

// A changed fill acts at once, but a load already scheduled keeps its delay and an ad on screen
// keeps its own copy.
void SimulatedSecondNetwork::ApplyProfile(const SecondProfile& profile) {
  std::lock_guard lock(sim_.Mutex());
  profile_ = profile;
  UpdateVideoLocked();
}

SecondProfile SimulatedSecondNetwork::Profile() const {
  std::lock_guard lock(sim_.Mutex());
  return profile_;
}

void SimulatedSecondNetwork::Configure(AdKind kind, const BehaviourChange& change) {
  if (kind != AdKind::SecondInterstitial && kind != AdKind::SecondRewarded) return;
  std::lock_guard lock(sim_.Mutex());
  change.ApplyTo(profile_.For(kind));
  // Interstitials need no such update, as they load only on request.
  if (kind == AdKind::SecondRewarded) UpdateVideoLocked();
}

bool SimulatedSecondNetwork::EndShowing(bool skip) {
  std::lock_guard lock(sim_.Mutex());
  if (!showing_) return false;
  // Once set, skip stays set: a plain close that follows cannot bring the reward back.
  showing_->skip = showing_->skip || skip;
  // A running ad has its closing event moved to the next Tick; one not yet started has no such
  // event, so the request waits for StartShowingLocked.
  if (showing_->started && showing_->closeEvent != 0) {
    sim_.Reschedule(showing_->closeEvent, 0);
  } else {
    showing_->closeRequested = true;
  }
  return true;
}

bool SimulatedSecondNetwork::ClickShowing() {
  std::lock_guard lock(sim_.Mutex());
  if (!showing_) return false;
  // A click only notifies; the ad plays on and closes at its own time.
  if (showing_->kind == FullScreenKind::SecondInterstitial) {
    ScheduleNotification([this] { interstitialClicked_.Raise(); });
  } else {
    const Placement placement{showing_->placement, showing_->behaviour.rewardType,
                              static_cast<int>(std::llround(showing_->behaviour.rewardAmount))};
    ScheduleNotification([this, placement] { videoClicked_.Raise(placement); });
  }
  return true;
}

bool SimulatedSecondNetwork::Started() const {
  std::lock_guard lock(sim_.Mutex());
  return started_;
}

bool SimulatedSecondNetwork::Initialised() const {
  std::lock_guard lock(sim_.Mutex());
  return initialised_;
}

bool SimulatedSecondNetwork::Paused() const {
  std::lock_guard lock(sim_.Mutex());
  return paused_;
}

// Needs no lock, because screen_ is not reassigned after construction.
AdScreen& SimulatedSecondNetwork::Screen() const {
  return *screen_;
}

std::thread::id SimulatedSecondNetwork::NetworkThreadId() const {
  return sim_.ThreadId();
}

double SimulatedSecondNetwork::Now() const {
  std::lock_guard lock(sim_.Mutex());
  return sim_.Now();
}

}  // namespace services
