// The second advertising network of this build: a simulation driven by simulated time, with the
// same threading as the primary one (simulated_primary_network.h): it advances in Tick, called
// from the main thread once per frame, and delivers every notification from within Tick on its
// own thread.
//
// Start: Initialize(appKey) with a valid key starts the network "initSeconds" later. From then on
// rewarded videos load by themselves: while the profile's rewarded "fill" is true a video becomes
// available "after" seconds after the start (and after each shown video has closed), reported by
// OnVideoAvailabilityChanged(true); setting fill to false (`ads second rewarded unavailable`)
// withdraws an available video at once (the notification follows at the next Tick).
// LoadInterstitial completes "after" seconds after it was asked (counted from the start when
// asked before it) with OnInterstitialReady or OnInterstitialLoadFailed; the game must load
// again after each show.
//
// Order of a shown ad:
//   interstitial, first Tick after the show: focus lost (main thread), OnInterstitialOpened,
//     OnInterstitialShown; when it has played: OnInterstitialClosed, focus gained.
//   rewarded video, first Tick after the show: focus lost, OnVideoOpened,
//     OnVideoAvailabilityChanged(false), OnVideoStarted; when it has played: watched to the end:
//     OnVideoEnded, OnVideoRewarded(placement), OnVideoClosed, focus gained; skipped:
//     OnVideoClosed, focus gained.
// A show that cannot happen reports OnInterstitialShowFailed / OnVideoShowFailed at the next
// Tick and leaves the focus alone.
//
// ReportPause records the application's pause state (Paused()) and logs it; simulated time
// follows Tick regardless.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/services/ad_screen.h"
#include "platform/services/ad_simulation_profile.h"
#include "platform/services/network_simulator.h"
#include "platform/services/second_ad_network.h"

namespace services {

class SimulatedSecondNetwork final : public SecondAdNetwork {
 public:
  explicit SimulatedSecondNetwork(std::shared_ptr<AdScreen> screen = nullptr);
  ~SimulatedSecondNetwork() override;
  SimulatedSecondNetwork(const SimulatedSecondNetwork&) = delete;
  SimulatedSecondNetwork& operator=(const SimulatedSecondNetwork&) = delete;

  void Initialize(std::string_view appKey) override;
  bool CheckIntegration() override;
  void LoadInterstitial() override;
  bool InterstitialReady() const override;
  void ShowInterstitial(std::string_view placement = {}) override;
  bool RewardedVideoAvailable() const override;
  void ShowRewardedVideo(std::string_view placement = {}) override;
  void ReportPause(bool paused) override;

  // Nine lower-case hexadecimal digits.
  static bool IsValidAppKey(std::string_view appKey);
  inline static constexpr std::string_view kDefaultPlacement = "default";

  // --- The simulation (the application and tests, not the game) --------------------------------
  void Tick(double seconds);  // main thread, once per frame; not from a listener
  void ApplyProfile(const SecondProfile& profile);
  SecondProfile Profile() const;
  void Configure(AdKind kind, const BehaviourChange& change);  // SecondInterstitial/Rewarded
  bool EndShowing(bool skip);  // `ads close` / `ads skip`; false when this network shows nothing
  bool ClickShowing();         // `ads click`; false when this network shows nothing
  bool Started() const;        // a valid Initialize was accepted
  bool Initialised() const;    // and its start has completed
  bool Paused() const;

  AdScreen& Screen() const;
  std::thread::id NetworkThreadId() const;
  double Now() const;

 private:
  struct Showing {
    FullScreenKind kind = FullScreenKind::None;
    std::string placement;
    AdBehaviour behaviour;
    bool started = false;
    bool closeRequested = false;
    bool skip = false;
    uint64_t closeEvent = 0;
  };
  using Steps = detail::NetworkSimulator::Steps;

  void ScheduleNotification(std::function<void()> notify);  // at the next Tick
  void UpdateVideoLocked();
  void StartShowingLocked(Steps& steps);
  void CloseShowingLocked(Steps& steps);
  bool BeginShowLocked(FullScreenKind kind, std::string_view placement);

  std::shared_ptr<AdScreen> screen_;
  SecondProfile profile_;
  bool started_ = false;
  bool initialised_ = false;
  double initDue_ = 0;
  uint64_t interstitialLoad_ = 0;
  bool hasInterstitial_ = false;
  bool videoAvailable_ = false;
  uint64_t videoReload_ = 0;
  bool paused_ = false;
  std::optional<Showing> showing_;
  mutable detail::NetworkSimulator sim_;
};

}  // namespace services
