// The automation command `ads ...`: changes how the simulated advertising networks behave, and
// acts on the ad that is on screen.
//
// Grammar (words are separated by blanks; a word may be written in double quotes to hold blanks,
// e.g. error "Server said no"; the leading word "ads" may be given or left out):
//
//   ads primary KIND UNIT SETTING...    KIND: banner | interstitial | rewarded
//                                       UNIT: an ad unit identifier, or * for every unit
//   ads second KIND SETTING...          KIND: interstitial | rewarded
//   ads close       the full-screen ad on screen ends now, as if it had played to its end (a
//                   rewarded video set to complete pays its reward)
//   ads skip        the full-screen ad on screen closes now without a reward
//   ads click       clicks the full-screen ad on screen; with none, opens the target of the
//                   visible banner (the application loses focus until the target closes, after
//                   the banner's "play" seconds or at `ads close`)
//
//   SETTING (one or more, applied left to right):
//     fill | fail           loads fill / fail
//     available | unavailable
//                           second rewarded only: the same as fill / fail
//     after SECONDS         seconds from the start of a load to its outcome (>= 0)
//     code N                error code of a failed load (an integer)
//     error TEXT            error message of a failed load
//     play SECONDS          how long a full-screen ad (a banner's target) plays (>= 0)
//     complete | skip       rewarded only: watched to the end (reward) / skipped (no reward)
//     reward AMOUNT         rewarded only: the reward amount (>= 0; whole for the second network)
//     type TEXT             rewarded only: the reward type (the placement's reward name)
//     show ok | show fail   whether Show succeeds or reports a failure
//     show-error TEXT       the message of a failed show
//
// Examples:
//   ads primary interstitial unit-b fail
//   ads primary interstitial unit-b fill
//   ads primary rewarded * fill after 2
//   ads primary interstitial unit-a fail code 2 error "Network error" after 0.5
//   ads second rewarded available
//   ads second rewarded unavailable
//   ads second interstitial fail
//   ads close
//   ads skip
//
// Which settings take effect when is described in ad_simulation_profile.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/services/ad_simulation_profile.h"

namespace services {

class SimulatedPrimaryNetwork;
class SimulatedSecondNetwork;

struct AdsCommand {
  enum class Verb { Configure, Close, Skip, Click };
  Verb verb = Verb::Configure;
  AdKind kind = AdKind::PrimaryInterstitial;  // Configure only
  std::string unit;                           // Configure of a primary kind: the unit or "*"
  BehaviourChange change;                     // Configure only; never empty
  friend bool operator==(const AdsCommand&, const AdsCommand&) = default;
};

// Parses the arguments of an `ads` command. On failure returns nullopt and writes a message that
// begins with "ads" and names the bad word.
std::optional<AdsCommand> ParseAdsCommand(std::string_view args, std::string* error = nullptr);

// Parses and applies an `ads` command. Returns an empty text on success, otherwise the error
// (bad input, or `ads close|skip|click` with nothing on screen to act on).
[[nodiscard]] std::string ApplyAdsCommand(std::string_view args, SimulatedPrimaryNetwork& primary,
                                          SimulatedSecondNetwork& second);
[[nodiscard]] std::string ApplyAdsCommand(const AdsCommand& command,
                                          SimulatedPrimaryNetwork& primary,
                                          SimulatedSecondNetwork& second);

}  // namespace services
