/*
 * Creates one AdScreen and gives both networks the same shared pointer to it, then forwards
 * profile and tick calls to the primary network before the second. screen_ must stay declared
 * ahead of the networks, which are initialised from it.
 */
#include "platform/services/ad_simulation.h"

namespace services {

AdSimulation::AdSimulation()
    : screen_(std::make_shared<AdScreen>()), primary_(screen_), second_(screen_) {}

AdSimulation::AdSimulation(const SimulationProfile& profile) : AdSimulation() {
  ApplyProfile(profile);
}

void AdSimulation::ApplyProfile(const SimulationProfile& profile) {
  primary_.ApplyProfile(profile.primary);
  second_.ApplyProfile(profile.second);
}

SimulationProfile AdSimulation::Profile() const {
  return {primary_.Profile(), second_.Profile()};
}

void AdSimulation::Tick(double seconds) {
  primary_.Tick(seconds);
  second_.Tick(seconds);
}

std::string AdSimulation::ApplyCommand(std::string_view args) {
  return ApplyAdsCommand(args, primary_, second_);
}

}  // namespace services
