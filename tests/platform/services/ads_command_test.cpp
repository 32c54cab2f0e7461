/*
 * Checks the text commands that steer the simulated ad networks, in two stages. Parsing turns a
 * line into a verb, a kind of ad, a unit and a set of changes, or into an error text. Applying
 * sends such a line to the networks and returns an empty string on success, otherwise the message.
 * The effect is then read back from the networks' profiles, where settings that the command did
 * not name must be unchanged.
 */
#include "platform/services/ads_command.h"

#include <gtest/gtest.h>

#include <string>

#include "ads_test_support.h"
#include "platform/services/ad_simulation.h"

namespace services {
namespace {

// On failure it reports the text with the parser's message and returns a default command, so the
// remaining checks of the test still run.
AdsCommand MustParse(std::string_view text) {
  std::string error;
  auto command = ParseAdsCommand(text, &error);
  EXPECT_TRUE(command.has_value()) << text << ": " << error;
  return command.value_or(AdsCommand{});
}

// The message comes back through the out parameter, and a text that is accepted fails the test
// here.
std::string ErrorOf(std::string_view text) {
  std::string error;
  auto command = ParseAdsCommand(text, &error);
  EXPECT_FALSE(command.has_value()) << text;
  return error;
}

TEST(ParseAdsCommand, TheExamplesOfTheGrammar) {
  {
    const AdsCommand c = MustParse("ads primary interstitial unit-b fail");
    EXPECT_EQ(c.verb, AdsCommand::Verb::Configure);
    EXPECT_EQ(c.kind, AdKind::PrimaryInterstitial);
    EXPECT_EQ(c.unit, "unit-b");
    // The whole change is compared rather than the one member, so a setting that the command did
    // not name would show up as a difference.
    BehaviourChange expected;
    expected.fill = false;
    EXPECT_EQ(c.change, expected);
  }
  {
    const AdsCommand c = MustParse("ads primary interstitial unit-b fill");
    EXPECT_EQ(c.change.fill, true);
  }
  {
    const AdsCommand c = MustParse("ads primary rewarded * fill after 2");
    EXPECT_EQ(c.kind, AdKind::PrimaryRewarded);
    EXPECT_EQ(c.unit, "*");
    BehaviourChange expected;
    expected.fill = true;
    expected.loadSeconds = 2.0;
    EXPECT_EQ(c.change, expected);
  }
  {
    // The second network has no ad units, so the setting follows the kind directly and the unit
    // stays empty. The word "available" is another way to write "fill".
    const AdsCommand c = MustParse("ads second rewarded available");
    EXPECT_EQ(c.kind, AdKind::SecondRewarded);
    EXPECT_TRUE(c.unit.empty());
    EXPECT_EQ(c.change.fill, true);
  }
  EXPECT_EQ(MustParse("ads second rewarded unavailable").change.fill, false);
  {
    const AdsCommand c = MustParse("ads second interstitial fail");
    EXPECT_EQ(c.kind, AdKind::SecondInterstitial);
    EXPECT_EQ(c.change.fill, false);
  }
  // These verbs stand alone, without network, kind or unit.
  EXPECT_EQ(MustParse("ads close").verb, AdsCommand::Verb::Close);
  EXPECT_EQ(MustParse("ads skip").verb, AdsCommand::Verb::Skip);
  EXPECT_EQ(MustParse("ads click").verb, AdsCommand::Verb::Click);
}

TEST(ParseAdsCommand, EverySetting) {
  // Quotes keep blanks inside one word, and a backslash before a quote puts the quote into the
  // text. Here "skip" follows a unit and is a setting that turns completion off, whereas "ads
  // skip" is a verb of its own.
  const AdsCommand c = MustParse(
      "primary rewarded \"unit with blanks\" fail after 0.25 code 2 error \"Network error\" "
      "play 12.5 skip reward 3 type gems show fail show-error \"Cannot \\\"play\\\"\"");
  EXPECT_EQ(c.unit, "unit with blanks");
  const BehaviourChange& ch = c.change;
  EXPECT_EQ(ch.fill, false);
  EXPECT_EQ(ch.loadSeconds, 0.25);
  EXPECT_EQ(ch.errorCode, 2);
  EXPECT_EQ(ch.errorMessage, "Network error");
  EXPECT_EQ(ch.playSeconds, 12.5);
  EXPECT_EQ(ch.completes, false);
  EXPECT_EQ(ch.rewardAmount, 3.0);
  EXPECT_EQ(ch.rewardType, "gems");
  EXPECT_EQ(ch.showFails, true);
  EXPECT_EQ(ch.showError, "Cannot \"play\"");
}

TEST(ParseAdsCommand, LaterSettingsWinAndLeadingAdsIsOptional) {
  // Settings are taken from left to right, so "fill" overrides the "fail" before it. Repeated,
  // leading and trailing blanks do not matter.
  const AdsCommand c = MustParse("  primary   banner b1  fail   fill  show ok ");
  EXPECT_EQ(c.kind, AdKind::PrimaryBanner);
  EXPECT_EQ(c.change.fill, true);
  EXPECT_EQ(c.change.showFails, false);
  EXPECT_EQ(MustParse("second rewarded complete").change.completes, true);
  // An error code may be negative, unlike seconds and reward amounts, which must be at least 0.
  EXPECT_EQ(MustParse("ads primary rewarded r code -1").change.errorCode, -1);
}

TEST(ParseAdsCommand, BadInputIsRefusedWithAClearMessage) {
  struct Case {
    const char* text;
    // Only a part of the message, enough to tell which rule refused the input.
    const char* says;
  };
  // The cases go from missing words through unknown ones to values that do not fit. Some words are
  // known but refused for the kind: "skip", "reward" and "type" need a rewarded video, and
  // "available" one of the second network. "nan" is refused as seconds as well, although it reads
  // as a number.
  const Case cases[] = {
      {"", "missing arguments"},
      {"ads", "missing arguments"},
      {"ads frobnicate", "unknown word \"frobnicate\""},
      {"ads close now", "takes no arguments"},
      {"ads primary", "missing the kind"},
      {"ads primary video u fill", "unknown kind \"video\""},
      {"ads primary interstitial", "missing the ad unit"},
      {"ads primary interstitial unit-b", "missing a setting"},
      {"ads primary interstitial fail", "missing a setting"},  // "fail" taken as the unit
      {"ads primary interstitial unit-b fil", "unknown setting \"fil\""},
      {"ads primary interstitial unit-b after", "needs a number of seconds"},
      {"ads primary interstitial unit-b after soon", "not \"soon\""},
      {"ads primary interstitial unit-b after -1", ">= 0"},
      {"ads primary interstitial unit-b play nan", ">= 0"},
      {"ads primary interstitial unit-b code 2.5", "needs an integer"},
      {"ads primary interstitial unit-b error", "needs a text"},
      {"ads primary interstitial unit-b skip", "rewarded videos only"},
      {"ads primary interstitial unit-b reward 2", "rewarded videos only"},
      {"ads primary banner b type gems", "rewarded videos only"},
      {"ads primary rewarded r reward lots", "amount >= 0"},
      {"ads primary rewarded r show maybe", "needs ok or fail"},
      {"ads primary rewarded r available", "second network's rewarded videos only"},
      {"ads second interstitial available", "second network's rewarded videos only"},
      {"ads second banner fill", "unknown kind \"banner\""},
      {"ads second", "missing the kind"},
      {"ads second rewarded", "missing a setting"},
      {"ads second rewarded reward 1.5", "whole number"},
      {"ads primary interstitial \"unit-b fail", "not closed"},
      {"ads primary interstitial \"\" fail", "unit is empty"},
  };
  for (const Case& c : cases) {
    const std::string error = ErrorOf(c.text);
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
    // The message starts with "ads" even where the input does not, as with the empty text.
    EXPECT_EQ(error.rfind("ads", 0), 0u) << error;
  }
}

TEST(ApplyAdsCommand, ChangesTheNetworksBehaviour) {
  AdSimulation sim;
  EXPECT_EQ(sim.ApplyCommand("ads primary interstitial unit-b fail after 3"), "");
  const PrimaryProfile p = sim.Primary().Profile();
  EXPECT_FALSE(p.interstitial.For("unit-b").fill);
  EXPECT_EQ(p.interstitial.For("unit-b").loadSeconds, 3.0);
  // The change is confined to one unit of one kind: another interstitial unit still fills, and so
  // does a rewarded unit of the same name.
  EXPECT_TRUE(p.interstitial.For("unit-a").fill);
  EXPECT_TRUE(p.rewarded.For("unit-b").fill);

  EXPECT_EQ(sim.ApplyCommand("ads second interstitial fail"), "");
  EXPECT_FALSE(sim.Second().Profile().interstitial.fill);
  EXPECT_EQ(sim.ApplyCommand("ads second rewarded unavailable"), "");
  EXPECT_FALSE(sim.Second().Profile().rewarded.fill);
}

TEST(ApplyAdsCommand, AStarChangesEveryUnitAndTheDefault) {
  AdSimulation sim;
  EXPECT_EQ(sim.ApplyCommand("ads primary rewarded r1 fail play 3"), "");
  // The star must reach r1 as well, which has had its own entry since the line before. Changing
  // the default alone would leave r1 failing.
  EXPECT_EQ(sim.ApplyCommand("ads primary rewarded * fill after 2"), "");
  const UnitBehaviours u = sim.Primary().Profile().rewarded;
  EXPECT_TRUE(u.For("r1").fill);
  EXPECT_EQ(u.For("r1").loadSeconds, 2.0);
  EXPECT_EQ(u.For("r1").playSeconds, 3.0) << "settings not named stay";
  // A unit that no command has named follows the default, which the star changed too.
  EXPECT_TRUE(u.For("never-seen").fill);
  EXPECT_EQ(u.For("never-seen").loadSeconds, 2.0);
}

TEST(ApplyAdsCommand, ScreenCommandsNeedSomethingOnScreen) {
  AdSimulation sim;
  EXPECT_EQ(sim.ApplyCommand("ads close"), "ads close: no full-screen ad is on screen");
  EXPECT_EQ(sim.ApplyCommand("ads skip"), "ads skip: no full-screen ad is on screen");
  // A click can also land on a banner, so its message rules out both, while closing and skipping
  // concern full-screen ads only.
  EXPECT_EQ(sim.ApplyCommand("ads click"),
            "ads click: no full-screen ad is on screen and no banner is visible");
  EXPECT_NE(sim.ApplyCommand("ads primary"), "");
}

// The same commands work on two networks held directly, without a simulation around them. The
// first word after "ads" picks the network that is changed.
TEST(ApplyAdsCommand, TheFreeFunctionTakesBothNetworks) {
  SimulatedPrimaryNetwork primary;
  SimulatedSecondNetwork second;
  EXPECT_EQ(ApplyAdsCommand("ads primary banner * fail", primary, second), "");
  EXPECT_FALSE(primary.Profile().banner.defaults.fill);
  EXPECT_EQ(ApplyAdsCommand("ads second rewarded play 1", primary, second), "");
  EXPECT_EQ(second.Profile().rewarded.playSeconds, 1.0);
  EXPECT_NE(ApplyAdsCommand("ads nonsense", primary, second), "");
}

}  // namespace
}  // namespace services
