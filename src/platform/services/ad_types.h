// Small value types shared by the two advertising network interfaces.
#pragma once

#include <string>

namespace services {

// An error that a network reports with a failed load or a failed show.
struct AdError {
  int code = 0;
  std::string message;
  friend bool operator==(const AdError&, const AdError&) = default;
};

// Error codes of the simulated networks (their own numbering).
namespace ad_error {
inline constexpr int kInternal = 0;
inline constexpr int kInvalidRequest = 1;
inline constexpr int kNetwork = 2;
inline constexpr int kNoFill = 3;          // the default code of a simulated failed load
inline constexpr int kNotReady = 4;        // show without a loaded ad
inline constexpr int kScreenBusy = 5;      // show while another full-screen ad is on screen
inline constexpr int kNotInitialised = 6;  // second network used before a valid start
inline constexpr int kShowFailed = 7;      // the default code of a simulated failed show
}  // namespace ad_error

}  // namespace services
