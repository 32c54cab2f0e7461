/*
 * Turns the text of an ads command into an AdsCommand and carries it out on the two simulated
 * networks. The text is cut into words, and ParseAdsCommand walks them with one index: the verb or
 * network, then the kind, the unit for the primary network, and the settings, which gather in a
 * BehaviourChange. No network is touched until the whole command has parsed, so an error in the
 * last word leaves both as they were. Success is an empty text, failure a message that begins with
 * "ads".
 */
#include "platform/services/ads_command.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "platform/services/simulated_primary_network.h"
#include "platform/services/simulated_second_network.h"

namespace services {
namespace {

constexpr const char* kKnownSettings =
    "fill, fail, available, unavailable, after, code, error, play, complete, skip, reward, type, "
    "show, show-error";

// Splits on blanks; "double quotes" hold blanks, with \" and \\ inside them.
bool Tokenize(std::string_view text, std::vector<std::string>& out, std::string& error) {
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    std::string word;
    // A quote opens a quoted word only as its first character; inside a plain word it is an
    // ordinary character. The closing quote ends the word even without a blank after it, so "a"b
    // gives two words, and "" gives one empty word.
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < text.size()) {
        const char d = text[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        // The bound is tested before text[i] is read. A backslash before any other character is
        // kept as it stands, so "a\b" keeps all three characters.
        if (d == '\\' && i < text.size() && (text[i] == '"' || text[i] == '\\')) {
          word.push_back(text[i++]);
          continue;
        }
        word.push_back(d);
      }
      if (!closed) {
        error = "ads: a quoted word is not closed";
        return false;
      }
    } else {
      while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' &&
             text[i] != '\n') {
        word.push_back(text[i++]);
      }
    }
    out.push_back(std::move(word));
  }
  return true;
}

bool ParseNumber(const std::string& word, double& out) {
  if (word.empty()) return false;
  const char* begin = word.data();
  const char* end = word.data() + word.size();
  // from_chars accepts a leading minus but not a plus, so the plus is stepped over here.
  if (*begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, out);
  // Requiring ptr to reach the end rejects trailing characters: "2s" stops at the s. The isfinite
  // test is needed because from_chars also reads "inf" and "nan".
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

bool ParseInteger(const std::string& word, int& out) {
  if (word.empty()) return false;
  const char* begin = word.data();
  const char* end = word.data() + word.size();
  if (*begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, out);
  // A value too large for int sets ec, and "2.5" stops at the point, so both are refused.
  return ec == std::errc() && ptr == end;
}

}  // namespace

std::optional<AdsCommand> ParseAdsCommand(std::string_view args, std::string* error) {
  std::string err;
  // Lets each error path store its message, if the caller wants one, and return nullopt in a
  // single statement.
  auto fail = [&](std::string message) -> std::optional<AdsCommand> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  std::vector<std::string> words;
  if (!Tokenize(args, words, err)) return fail(err);
  size_t i = 0;
  // Only one leading "ads" is dropped; a second one is reported as an unknown word.
  if (!words.empty() && words[0] == "ads") ++i;
  if (i >= words.size()) {
    return fail("ads: missing arguments (expected primary, second, close, skip or click)");
  }

  AdsCommand command;
  const std::string& head = words[i++];
  // Here "skip" is a verb because it comes first; after a rewarded kind the same word is a setting
  // that turns completion off.
  if (head == "close" || head == "skip" || head == "click") {
    command.verb = head == "close"  ? AdsCommand::Verb::Close
                   : head == "skip" ? AdsCommand::Verb::Skip
                                    : AdsCommand::Verb::Click;
    if (i < words.size()) {
      return fail("ads " + head + ": unexpected word \"" + words[i] + "\" (it takes no arguments)");
    }
    return command;
  }

  // Grows as words are accepted, for example to "ads primary interstitial unit-b", so that an
  // error message shows how far the command was understood.
  std::string where = "ads " + head;
  if (head == "primary") {
    if (i >= words.size())
      return fail(where + ": missing the kind (banner, interstitial or rewarded)");
    const std::string& kind = words[i++];
    if (kind == "banner") {
      command.kind = AdKind::PrimaryBanner;
    } else if (kind == "interstitial") {
      command.kind = AdKind::PrimaryInterstitial;
    } else if (kind == "rewarded") {
      command.kind = AdKind::PrimaryRewarded;
    } else {
      return fail(where + ": unknown kind \"" + kind +
                  "\" (expected banner, interstitial or rewarded)");
    }
    where += " " + kind;
    if (i >= words.size())
      return fail(where + ": missing the ad unit (an identifier, or * for every unit)");
    command.unit = words[i++];
    // A quoted empty word gets this far, since the tokenizer passes it on like any other.
    if (command.unit.empty()) return fail(where + ": the ad unit is empty");
    where += " " + command.unit;
    // With the matching check for the second network, this ensures that the loop below reads at
    // least one setting, so a Configure command that parses has a change that is not empty.
    if (i >= words.size()) {
      return fail(where + ": missing a setting after the ad unit (" + std::string(kKnownSettings) +
                  ")");
    }
  } else if (head == "second") {
    if (i >= words.size()) return fail(where + ": missing the kind (interstitial or rewarded)");
    const std::string& kind = words[i++];
    if (kind == "interstitial") {
      command.kind = AdKind::SecondInterstitial;
    } else if (kind == "rewarded") {
      command.kind = AdKind::SecondRewarded;
    } else {
      return fail(where + ": unknown kind \"" + kind + "\" (expected interstitial or rewarded)");
    }
    where += " " + kind;
    if (i >= words.size())
      return fail(where + ": missing a setting (" + std::string(kKnownSettings) + ")");
  } else {
    return fail("ads: unknown word \"" + head +
                "\" (expected primary, second, close, skip or click)");
  }

  const bool rewarded = IsRewarded(command.kind);
  BehaviourChange& change = command.change;
  // Takes the next word whatever it says: in "error fail" the word fail becomes the message, not a
  // setting. The pointer refers into words, which must not grow while it is in use.
  auto needValue = [&]() -> const std::string* { return i < words.size() ? &words[i++] : nullptr; };
  // A repeated setting replaces the earlier one, so "fail fill" leaves fill true. For "fail code 2
  // after 0.5" the change ends with fill false, errorCode 2 and loadSeconds 0.5, and its other
  // fields stay empty.
  while (i < words.size()) {
    const std::string setting = words[i++];
    auto onlyRewarded = [&]() {
      return where + ": \"" + setting + "\" is a setting of rewarded videos only";
    };
    if (setting == "fill" || setting == "fail") {
      change.fill = setting == "fill";
    } else if (setting == "available" || setting == "unavailable") {
      // These two words set the same field as fill and fail, but are refused for the other four
      // kinds.
      if (command.kind != AdKind::SecondRewarded) {
        return fail(where + ": \"" + setting +
                    "\" is a setting of the second network's rewarded videos only");
      }
      change.fill = setting == "available";
    } else if (setting == "after" || setting == "play") {
      const std::string* value = needValue();
      double seconds = 0;
      if (!value) return fail(where + ": \"" + setting + "\" needs a number of seconds");
      if (!ParseNumber(*value, seconds) || seconds < 0) {
        return fail(where + ": \"" + setting + "\" needs a number of seconds >= 0, not \"" +
                    *value + "\"");
      }
      (setting == "after" ? change.loadSeconds : change.playSeconds) = seconds;
    } else if (setting == "code") {
      const std::string* value = needValue();
      int code = 0;
      if (!value) return fail(where + ": \"code\" needs an integer");
      if (!ParseInteger(*value, code))
        return fail(where + ": \"code\" needs an integer, not \"" + *value + "\"");
      change.errorCode = code;
    } else if (setting == "error" || setting == "type" || setting == "show-error") {
      if (setting == "type" && !rewarded) return fail(onlyRewarded());
      const std::string* value = needValue();
      if (!value)
        return fail(where + ": \"" + setting +
                    "\" needs a text (use \"double quotes\" for blanks)");
      if (setting == "error") {
        change.errorMessage = *value;
      } else if (setting == "type") {
        change.rewardType = *value;
      } else {
        change.showError = *value;
      }
    } else if (setting == "complete" || setting == "skip") {
      if (!rewarded) return fail(onlyRewarded());
      change.completes = setting == "complete";
    } else if (setting == "reward") {
      if (!rewarded) return fail(onlyRewarded());
      const std::string* value = needValue();
      double amount = 0;
      if (!value) return fail(where + ": \"reward\" needs an amount");
      if (!ParseNumber(*value, amount) || amount < 0) {
        return fail(where + ": \"reward\" needs an amount >= 0, not \"" + *value + "\"");
      }
      // The profile reader applies the same rule, so both ways of setting the amount must change
      // together. For example, 3 passes and 2.5 is refused.
      if (command.kind == AdKind::SecondRewarded && std::floor(amount) != amount) {
        return fail(where + ": the second network's reward must be a whole number, not \"" +
                    *value + "\"");
      }
      change.rewardAmount = amount;
    } else if (setting == "show") {
      const std::string* value = needValue();
      // A missing value and a wrong one share a message; value is tested first because it is null
      // at the end of the words.
      if (!value || (*value != "ok" && *value != "fail")) {
        return fail(where + ": \"show\" needs ok or fail");
      }
      // "show ok" stores false rather than leaving the field empty, so that applying the change
      // cancels a failure set earlier.
      change.showFails = *value == "fail";
    } else {
      return fail(where + ": unknown setting \"" + setting + "\" (known: " + kKnownSettings + ")");
    }
  }
  return command;
}

std::string ApplyAdsCommand(const AdsCommand& command, SimulatedPrimaryNetwork& primary,
                            SimulatedSecondNetwork& second) {
  switch (command.verb) {
    case AdsCommand::Verb::Configure:
      if (IsPrimary(command.kind)) {
        primary.Configure(command.kind, command.unit, command.change);
      } else {
        second.Configure(command.kind, command.change);
      }
      return {};
    case AdsCommand::Verb::Close:
    case AdsCommand::Verb::Skip: {
      const bool skip = command.verb == AdsCommand::Verb::Skip;
      // The second network is asked only if the primary one returned false, so one command ends an
      // ad on at most one network.
      if (primary.EndShowing(skip) || second.EndShowing(skip)) return {};
      return std::string("ads ") + (skip ? "skip" : "close") + ": no full-screen ad is on screen";
    }
    case AdsCommand::Verb::Click:
      // The order gives full-screen ads precedence: the banner is clicked only when neither
      // network had a full-screen ad to click.
      if (primary.ClickShowing() || second.ClickShowing() || primary.ClickBanner()) return {};
      return "ads click: no full-screen ad is on screen and no banner is visible";
  }
  // Each verb above returns, so this is reached only by a value outside the enumerators.
  return "ads: unknown command";
}

std::string ApplyAdsCommand(std::string_view args, SimulatedPrimaryNetwork& primary,
                            SimulatedSecondNetwork& second) {
  std::string error;
  const std::optional<AdsCommand> command = ParseAdsCommand(args, &error);
  // Every parse failure sets a message that is not empty, which keeps it distinct from the empty
  // text that means success.
  if (!command) return error;
  return ApplyAdsCommand(*command, primary, second);
}

}  // namespace services
