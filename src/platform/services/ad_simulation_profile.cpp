/*
 * Turns JSON into the profile that drives the simulated ad networks, starting from built-in
 * defaults so that members left out keep them. LoadSimulationProfile reads a file and passes its
 * text to ParseSimulationProfileText, which passes the parsed value to ParseSimulationProfile,
 * where a Reader checks and copies each member. The first failure ends the parse, and the caller
 * gets nullopt with a message instead of a half-filled profile. Unknown members count as failures,
 * so a misspelt name is reported. BehaviourChange stands beside this and lays a partial change
 * over an existing behaviour.
 */
#include "platform/services/ad_simulation_profile.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace services {

const char* AdKindName(AdKind kind) {
  switch (kind) {
    case AdKind::PrimaryBanner:
      return "primary banner";
    case AdKind::PrimaryInterstitial:
      return "primary interstitial";
    case AdKind::PrimaryRewarded:
      return "primary rewarded";
    case AdKind::SecondInterstitial:
      return "second interstitial";
    case AdKind::SecondRewarded:
      return "second rewarded";
  }
  return "?";
}

bool IsRewarded(AdKind kind) {
  return kind == AdKind::PrimaryRewarded || kind == AdKind::SecondRewarded;
}

bool IsPrimary(AdKind kind) {
  return kind == AdKind::PrimaryBanner || kind == AdKind::PrimaryInterstitial ||
         kind == AdKind::PrimaryRewarded;
}

AdBehaviour AdBehaviour::DefaultFor(AdKind kind) {
  AdBehaviour b;
  // The two adjustments add up: the second network's rewarded ad gets both the 15 second play and
  // the 2 second load, and other values stay as AdBehaviour sets them.
  if (IsRewarded(kind)) b.playSeconds = 15.0;
  if (kind == AdKind::SecondRewarded) b.loadSeconds = 2.0;
  return b;
}

const AdBehaviour& UnitBehaviours::For(std::string_view unitId) const {
  auto it = units.find(unitId);
  // A unit without its own entry shares the defaults. The result refers into this object, so it
  // must not outlive it.
  return it == units.end() ? defaults : it->second;
}

// Each kind needs its own defaults here; without them a rewarded ad would not get its longer play
// time.
PrimaryProfile::PrimaryProfile() {
  banner.defaults = AdBehaviour::DefaultFor(AdKind::PrimaryBanner);
  interstitial.defaults = AdBehaviour::DefaultFor(AdKind::PrimaryInterstitial);
  rewarded.defaults = AdBehaviour::DefaultFor(AdKind::PrimaryRewarded);
}

UnitBehaviours& PrimaryProfile::For(AdKind kind) {
  switch (kind) {
    case AdKind::PrimaryBanner:
      return banner;
    case AdKind::PrimaryRewarded:
      return rewarded;
    // Kinds of the second network land here as well and get the interstitial set, so the caller
    // has to pass a primary kind.
    default:
      return interstitial;
  }
}

const UnitBehaviours& PrimaryProfile::For(AdKind kind) const {
  // Casting const away holds only while the other overload does nothing but pick a member; it must
  // not start writing.
  return const_cast<PrimaryProfile*>(this)->For(kind);
}

SecondProfile::SecondProfile()
    : interstitial(AdBehaviour::DefaultFor(AdKind::SecondInterstitial)),
      rewarded(AdBehaviour::DefaultFor(AdKind::SecondRewarded)) {}

AdBehaviour& SecondProfile::For(AdKind kind) {
  // Anything but SecondRewarded, primary kinds included, gets the interstitial behaviour.
  return kind == AdKind::SecondRewarded ? rewarded : interstitial;
}

const AdBehaviour& SecondProfile::For(AdKind kind) const {
  return kind == AdKind::SecondRewarded ? rewarded : interstitial;
}

bool BehaviourChange::Empty() const {
  // Compares with a fresh change instead of testing each member, so the equality has to cover any
  // member that is added.
  return *this == BehaviourChange{};
}

void BehaviourChange::ApplyTo(AdBehaviour& b) const {
  // Each test asks whether a value is present, not what it is: a playSeconds of 0 or a fill of
  // false still overwrites the old value.
  if (fill) b.fill = *fill;
  if (loadSeconds) b.loadSeconds = *loadSeconds;
  if (errorCode) b.errorCode = *errorCode;
  if (errorMessage) b.errorMessage = *errorMessage;
  if (playSeconds) b.playSeconds = *playSeconds;
  if (completes) b.completes = *completes;
  if (rewardAmount) b.rewardAmount = *rewardAmount;
  if (rewardType) b.rewardType = *rewardType;
  if (showFails) b.showFails = *showFails;
  if (showError) b.showError = *showError;
}

// --- JSON --------------------------------------------------------------------------------------

namespace {

using nlohmann::json;

// Parsing stops at the first error, which is kept with the path of the member.
struct Reader {
  std::string error;

  bool Fail(const std::string& path, const std::string& what) {
    // Keeps the first message if called again, and names the whole profile when the path is empty.
    // The result is false so that a check can fail and report in one return statement.
    if (error.empty()) error = (path.empty() ? std::string("profile") : path) + ": " + what;
    return false;
  }

  // Lets a profile carry notes under keys such as "_note"; their values are not checked.
  bool IsComment(const std::string& key) { return !key.empty() && key[0] == '_'; }

  bool Object(const json& j, const std::string& path) {
    return j.is_object() || Fail(path, "expected an object");
  }

  bool Seconds(const json& j, const std::string& path, double& out) {
    // The type is tested first because get<double>() throws on a value of another type. NaN < 0 is
    // false, so it takes the finite test to turn NaN away.
    if (!j.is_number() || !std::isfinite(j.get<double>()) || j.get<double>() < 0) {
      return Fail(path, "expected a number >= 0 (seconds)");
    }
    out = j.get<double>();
    return true;
  }

  bool Bool(const json& j, const std::string& path, bool& out) {
    if (!j.is_boolean()) return Fail(path, "expected true or false");
    out = j.get<bool>();
    return true;
  }

  bool Text(const json& j, const std::string& path, std::string& out) {
    if (!j.is_string()) return Fail(path, "expected a text");
    out = j.get<std::string>();
    return true;
  }

  bool Integer(const json& j, const std::string& path, int& out) {
    // The JSON type decides, not the value: 3 passes, while 3.0 is stored as a floating-point
    // number and is refused.
    if (!j.is_number_integer()) return Fail(path, "expected an integer");
    // Past int64 a number arrives unsigned, and would read back wrapped (2^64 - 1 as -1).
    const auto v = j.get<int64_t>();
    if ((j.is_number_unsigned() && j.get<uint64_t>() > INT32_MAX) || v < INT32_MIN ||
        v > INT32_MAX) {
      return Fail(path, "the integer is out of range");
    }
    out = static_cast<int>(v);
    return true;
  }

  // Overwrites only the members present in j, so b must already hold the defaults. After a failure
  // b may be partly changed, and the callers then give up the whole profile.
  bool Behaviour(const json& j, const std::string& path, AdBehaviour& b) {
    if (!Object(j, path)) return false;
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& key = it.key();
      // The path grows with each level, so a message can point at "primary.rewarded.default.play".
      const std::string p = path + "." + key;
      const json& v = it.value();
      bool ok = true;
      if (IsComment(key)) {
        continue;
      } else if (key == "fill") {
        ok = Bool(v, p, b.fill);
      } else if (key == "after") {
        ok = Seconds(v, p, b.loadSeconds);
      } else if (key == "code") {
        ok = Integer(v, p, b.errorCode);
      } else if (key == "error") {
        ok = Text(v, p, b.errorMessage);
      } else if (key == "play") {
        ok = Seconds(v, p, b.playSeconds);
      } else if (key == "complete") {
        ok = Bool(v, p, b.completes);
      } else if (key == "reward") {
        // Fractions are accepted here because both networks use this method; Second adds its whole
        // number rule afterwards.
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0) {
          ok = Fail(p, "expected a number >= 0");
        } else {
          b.rewardAmount = v.get<double>();
        }
      } else if (key == "type") {
        ok = Text(v, p, b.rewardType);
      } else if (key == "showFails") {
        ok = Bool(v, p, b.showFails);
      } else if (key == "showError") {
        ok = Text(v, p, b.showError);
      } else {
        ok = Fail(p,
                  "unknown member (known: fill, after, code, error, play, complete, reward, "
                  "type, showFails, showError)");
      }
      if (!ok) return false;
    }
    return true;
  }

  bool Units(const json& j, const std::string& path, UnitBehaviours& u) {
    if (!Object(j, path)) return false;
    // "default" first, since the units start from it.
    if (j.contains("default") && !Behaviour(j.at("default"), path + ".default", u.defaults)) {
      return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& key = it.key();
      // The "default" member was read before the loop, so it is passed over rather than treated as
      // unknown.
      if (IsComment(key) || key == "default") continue;
      if (key != "units") return Fail(path + "." + key, "unknown member (known: default, units)");
      const std::string up = path + ".units";
      if (!Object(it.value(), up)) return false;
      // The keys at this level are ad unit identifiers, so one that starts with '_' is a unit and
      // not a comment.
      for (auto unit = it.value().begin(); unit != it.value().end(); ++unit) {
        if (unit.key().empty()) return Fail(up, "an ad unit identifier is empty");
        // A copy of the defaults just read is the starting point: with a default play of 20, a
        // unit that gives only "fill": false still plays for 20 seconds.
        AdBehaviour b = u.defaults;
        if (!Behaviour(unit.value(), up + "." + unit.key(), b)) return false;
        u.units[unit.key()] = b;
      }
    }
    return true;
  }

  // Writes straight into p, whose constructor has set the defaults for each kind, so a missing
  // section leaves its kind as it was.
  bool Primary(const json& j, PrimaryProfile& p) {
    if (!Object(j, "primary")) return false;
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& key = it.key();
      const std::string path = "primary." + key;
      bool ok = true;
      if (IsComment(key)) continue;
      if (key == "initSeconds") {
        ok = Seconds(it.value(), path, p.initSeconds);
      } else if (key == "banner") {
        ok = Units(it.value(), path, p.banner);
      } else if (key == "interstitial") {
        ok = Units(it.value(), path, p.interstitial);
      } else if (key == "rewarded") {
        ok = Units(it.value(), path, p.rewarded);
      } else {
        ok = Fail(path, "unknown member (known: initSeconds, banner, interstitial, rewarded)");
      }
      if (!ok) return false;
    }
    return true;
  }

  bool Second(const json& j, SecondProfile& s) {
    if (!Object(j, "second")) return false;
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& key = it.key();
      const std::string path = "second." + key;
      bool ok = true;
      if (IsComment(key)) continue;
      if (key == "initSeconds") {
        ok = Seconds(it.value(), path, s.initSeconds);
      } else if (key == "interstitial") {
        // The second network has one behaviour for each kind, so the members sit directly in the
        // section with no "default" or "units" level.
        ok = Behaviour(it.value(), path, s.interstitial);
      } else if (key == "rewarded") {
        ok = Behaviour(it.value(), path, s.rewarded);
        // Checked once the section has been read, when the reward is final: 2.5 fails and 3.0
        // passes. The ok test comes first so that an earlier failure skips this check.
        if (ok && std::floor(s.rewarded.rewardAmount) != s.rewarded.rewardAmount) {
          ok = Fail(path + ".reward", "the second network's reward must be a whole number");
        }
      } else {
        ok = Fail(path, "unknown member (known: initSeconds, interstitial, rewarded)");
      }
      if (!ok) return false;
    }
    return true;
  }
};

}  // namespace

std::optional<SimulationProfile> ParseSimulationProfile(const json& j, std::string* error) {
  Reader r;
  // Holds the defaults from the start, so an empty object {} is a valid profile.
  SimulationProfile profile;
  bool ok = r.Object(j, "");
  if (ok) {
    // Testing ok in the condition ends the loop at the first bad section.
    for (auto it = j.begin(); ok && it != j.end(); ++it) {
      const std::string& key = it.key();
      if (r.IsComment(key)) continue;
      if (key == "primary") {
        ok = r.Primary(it.value(), profile.primary);
      } else if (key == "second") {
        ok = r.Second(it.value(), profile.second);
      } else {
        ok = r.Fail(key, "unknown member (known: primary, second)");
      }
    }
  }
  if (!ok) {
    // The error pointer may be null, and on success the text it points to is left untouched.
    if (error) *error = "ad simulation profile: " + r.error;
    return std::nullopt;
  }
  return profile;
}

std::optional<SimulationProfile> ParseSimulationProfileText(std::string_view text,
                                                            std::string* error) {
  json j;
  try {
    // Malformed text makes parse throw; catching it here gives callers the same nullopt and
    // message as a wrong member does.
    j = json::parse(text.begin(), text.end());
  } catch (const json::exception& ex) {
    if (error) *error = std::string("ad simulation profile: not valid JSON: ") + ex.what();
    return std::nullopt;
  }
  return ParseSimulationProfile(j, error);
}

std::optional<SimulationProfile> LoadSimulationProfile(const std::string& path,
                                                       std::string* error) {
  // Binary mode hands the bytes to the parser without newline conversion.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": cannot open the ad simulation profile";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // A local string lets the path be put in front and allows for a null error. A negative play time
  // could read "ads.json: ad simulation profile: primary.banner.default.play: expected a number >=
  // 0 (seconds)".
  std::string inner;
  auto profile = ParseSimulationProfileText(text.str(), &inner);
  if (!profile && error) *error = path + ": " + inner;
  return profile;
}

}  // namespace services
