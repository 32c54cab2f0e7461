// The two simulated advertising networks with the screen they share, as the application wires
// them: one object to tick once per frame, to configure from the simulation profile and the
// `ads` automation command, and to read for drawing.
//
// Wiring (the composition root): SetFocusSink to the runtime's focus handling; Tick(frame game
// time) once per frame on the main thread, before the main-thread dispatcher is drained, so that
// what the notification listeners post runs in the same frame; hand Primary() and Second() to the
// game as PrimaryAdNetwork and SecondAdNetwork.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/services/ad_screen.h"
#include "platform/services/ad_simulation_profile.h"
#include "platform/services/ads_command.h"
#include "platform/services/simulated_primary_network.h"
#include "platform/services/simulated_second_network.h"

namespace services {

class AdSimulation {
 public:
  AdSimulation();
  explicit AdSimulation(const SimulationProfile& profile);

  SimulatedPrimaryNetwork& Primary() { return primary_; }
  SimulatedSecondNetwork& Second() { return second_; }
  AdScreen& Screen() { return *screen_; }

  void SetFocusSink(AdScreen::FocusSink sink) { screen_->SetFocusSink(std::move(sink)); }
  void ApplyProfile(const SimulationProfile& profile);
  SimulationProfile Profile() const;
  // The primary network first, then the second.
  void Tick(double seconds);
  // The `ads` command (ads_command.h); an empty result means success.
  [[nodiscard]] std::string ApplyCommand(std::string_view args);
  AdScreenState Showing() const { return screen_->State(); }
  void ReadShowing(AdScreenState& out) const { screen_->Read(out); }  // reuses out's storage

 private:
  std::shared_ptr<AdScreen> screen_;
  SimulatedPrimaryNetwork primary_;
  SimulatedSecondNetwork second_;
};

}  // namespace services
