// The primary advertising network of this build: a simulation that behaves as a real network's
// SDK does as far as the game can tell, driven by simulated time so that headless runs and tests
// are deterministic.
//
// Time and threads: the network advances only in Tick(seconds), called from the main thread once
// per frame with the frame's game time. Every notification is delivered by Tick on the network's
// own thread (Tick waits until it has been delivered), so the frame at which it arrives depends
// only on simulated time. Calls made between two Ticks take effect at the next Tick: a Show is on
// screen from the next Tick on; a load with "after 0" completes at the next Tick.
//
// Order of a shown full-screen ad (interstitial or rewarded video):
//   at the first Tick after Show:   focus lost (main thread, through the screen's focus sink),
//                                   then OnOpened (network thread)
//   at the Tick when it has played for "play" seconds (or the Tick after `ads close|skip`):
//                                   rewarded and watched to the end: OnEarnedReward, then
//                                   OnClosed (network thread), then focus gained (main thread)
// A banner's target (`ads click` on a visible banner) follows the same order with the banner's
// OnOpened and OnClosed. A show that cannot happen (nothing loaded, another full-screen ad on
// screen, or the unit set to "show fail") reports OnFailedToShow at the next Tick and leaves the
// focus alone.
//
// Behaviour per kind and ad unit comes from a PrimaryProfile (ad_simulation_profile.h) and
// Configure (the `ads primary ...` command, ads_command.h).
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <thread>

#include "platform/services/ad_screen.h"
#include "platform/services/ad_simulation_profile.h"
#include "platform/services/primary_ad_network.h"

namespace services {

class SimulatedPrimaryNetwork final : public PrimaryAdNetwork {
 public:
  // The screen is shared with the second network; a network made without one makes its own.
  explicit SimulatedPrimaryNetwork(std::shared_ptr<AdScreen> screen = nullptr);
  ~SimulatedPrimaryNetwork() override;
  SimulatedPrimaryNetwork(const SimulatedPrimaryNetwork&) = delete;
  SimulatedPrimaryNetwork& operator=(const SimulatedPrimaryNetwork&) = delete;

  void Initialize(std::function<void(const InitStatus&)> onComplete) override;
  std::shared_ptr<BannerHandle> CreateBanner(std::string_view unitId, BannerSize size,
                                             BannerPosition position) override;
  std::shared_ptr<InterstitialHandle> CreateInterstitial(std::string_view unitId) override;
  std::shared_ptr<RewardedHandle> CreateRewarded(std::string_view unitId) override;

  // --- The simulation (the application and tests, not the game) --------------------------------
  // Main thread, once per frame; not from a listener.
  void Tick(double seconds);
  void ApplyProfile(const PrimaryProfile& profile);
  PrimaryProfile Profile() const;
  // Changes the behaviour of a primary kind for one unit, or for every unit with "*".
  void Configure(AdKind kind, std::string_view unitId, const BehaviourChange& change);
  // `ads close` (skip false) and `ads skip` (skip true) for an ad of this network on screen;
  // false when this network has none.
  bool EndShowing(bool skip);
  // `ads click` on this network's full-screen ad; false when it has none.
  bool ClickShowing();
  // `ads click` on the newest visible banner: opens its target; false when no banner is
  // visible or the screen is taken.
  bool ClickBanner();

  AdScreen& Screen() const;
  std::thread::id NetworkThreadId() const;
  double Now() const;  // simulated seconds since the network was made

  class Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace services
