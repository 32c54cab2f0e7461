// How the simulated advertising networks behave: per kind of ad (and, for the primary network,
// per ad unit) whether loads fill or fail and after how long, the error they fail with, how long
// a full-screen ad plays, whether a rewarded video is watched to the end, its reward, and whether
// showing fails. A profile comes from a JSON file (content/ads/simulation.json) and is changed
// at run time by the automation command `ads ...` (ads_command.h).
//
// When a setting is read: the load settings (fill, after, code, error) when a load starts; the
// show settings (play, complete, reward, type, show, showError) when Show is called. A change
// therefore affects the loads and shows that begin after it. For the second network's rewarded
// videos, "fill" means that videos are available: changing it to false withdraws an available
// video at once, changing it to true makes one available "after" seconds later.
//
// Profile schema (a JSON object; every member is optional, a missing one keeps its default; an
// unknown member or a value of the wrong type is an error that names its path; members whose
// names start with "_" are comments and are ignored):
//
//   {
//     "primary": {
//       "initSeconds": 0,                 // seconds until Initialize's callback runs
//       "banner":       UNITS,
//       "interstitial": UNITS,
//       "rewarded":     UNITS
//     },
//     "second": {
//       "initSeconds": 0,                 // seconds until the network is started
//       "interstitial": BEHAVIOUR,
//       "rewarded":     BEHAVIOUR         // "fill": videos are available
//     }
//   }
//   UNITS = {
//     "default": BEHAVIOUR,               // for every unit not listed below
//     "units": { "UNIT-ID": BEHAVIOUR }   // a unit's BEHAVIOUR starts from "default"
//   }
//   BEHAVIOUR = {
//     "fill": true,          // a load fills (true) or fails (false)
//     "after": 1.0,          // seconds from the start of a load to its outcome, >= 0
//     "code": 3,             // error code of a failed load
//     "error": "No fill",    // error message of a failed load
//     "play": 5.0,           // seconds a full-screen ad (or the banner's target) plays, >= 0
//     "complete": true,      // rewarded: watched to the end (reward) or skipped (no reward)
//     "reward": 1,           // rewarded: reward amount, >= 0 (whole for the second network)
//     "type": "reward",      // rewarded: reward type (the placement's reward name, second)
//     "showFails": false,    // Show reports a failure instead of showing
//     "showError": "The ad could not be shown"   // message of that failure
//   }
//
// Built-in defaults: everything fills after 1 s (the second network's rewarded videos after
// 2 s); interstitials and banner targets play 5 s, rewarded videos 15 s and are watched to the
// end for a reward of 1 "reward"; shows succeed.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/services/ad_types.h"

namespace services {

enum class AdKind {
  PrimaryBanner,
  PrimaryInterstitial,
  PrimaryRewarded,
  SecondInterstitial,
  SecondRewarded,
};

const char* AdKindName(AdKind kind);  // "primary banner", ..., "second rewarded"
bool IsRewarded(AdKind kind);
bool IsPrimary(AdKind kind);

struct AdBehaviour {
  bool fill = true;
  double loadSeconds = 1.0;
  int errorCode = ad_error::kNoFill;
  std::string errorMessage = "No fill";
  double playSeconds = 5.0;
  bool completes = true;
  double rewardAmount = 1.0;
  std::string rewardType = "reward";
  bool showFails = false;
  std::string showError = "The ad could not be shown";

  static AdBehaviour DefaultFor(AdKind kind);
  friend bool operator==(const AdBehaviour&, const AdBehaviour&) = default;
};

// The behaviour of one kind of the primary network: a default and per-unit entries.
struct UnitBehaviours {
  AdBehaviour defaults;
  std::map<std::string, AdBehaviour, std::less<>> units;

  const AdBehaviour& For(std::string_view unitId) const;
  friend bool operator==(const UnitBehaviours&, const UnitBehaviours&) = default;
};

struct PrimaryProfile {
  double initSeconds = 0;
  UnitBehaviours banner;
  UnitBehaviours interstitial;
  UnitBehaviours rewarded;
  PrimaryProfile();
  UnitBehaviours& For(AdKind kind);  // one of the three primary kinds
  const UnitBehaviours& For(AdKind kind) const;
  friend bool operator==(const PrimaryProfile&, const PrimaryProfile&) = default;
};

struct SecondProfile {
  double initSeconds = 0;
  AdBehaviour interstitial;
  AdBehaviour rewarded;
  SecondProfile();
  AdBehaviour& For(AdKind kind);  // SecondInterstitial or SecondRewarded
  const AdBehaviour& For(AdKind kind) const;
  friend bool operator==(const SecondProfile&, const SecondProfile&) = default;
};

struct SimulationProfile {
  PrimaryProfile primary;
  SecondProfile second;
  friend bool operator==(const SimulationProfile&, const SimulationProfile&) = default;
};

// Parse a profile; on failure return nullopt and write a message naming the path of the bad
// member (e.g. "primary.interstitial.units.unit-b.after: expected a number >= 0").
std::optional<SimulationProfile> ParseSimulationProfile(const nlohmann::json& json,
                                                        std::string* error = nullptr);
std::optional<SimulationProfile> ParseSimulationProfileText(std::string_view text,
                                                            std::string* error = nullptr);
// Reads and parses a file; the error names the file.
std::optional<SimulationProfile> LoadSimulationProfile(const std::string& path,
                                                       std::string* error = nullptr);

// A change to some of the settings of an AdBehaviour (what one `ads` command sets).
struct BehaviourChange {
  std::optional<bool> fill;
  std::optional<double> loadSeconds;
  std::optional<int> errorCode;
  std::optional<std::string> errorMessage;
  std::optional<double> playSeconds;
  std::optional<bool> completes;
  std::optional<double> rewardAmount;
  std::optional<std::string> rewardType;
  std::optional<bool> showFails;
  std::optional<std::string> showError;

  bool Empty() const;
  void ApplyTo(AdBehaviour& behaviour) const;
  friend bool operator==(const BehaviourChange&, const BehaviourChange&) = default;
};

}  // namespace services
