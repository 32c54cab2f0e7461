// The advertising simulation's profile (content/ads/simulation.json).
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/services/ad_simulation_profile.h"

// Hands arbitrary bytes to the simulation profile parser as text and aborts when a refusal comes
// without an error message; an accepted profile is not examined further.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<services::SimulationProfile> profile =
      services::ParseSimulationProfileText(text, &error);
  if (!profile) FUZZ_CHECK(!error.empty());
  return 0;
}
