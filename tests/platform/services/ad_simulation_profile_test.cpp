/*
 * Checks how JSON text, a file or a JSON value becomes a SimulationProfile, and how that profile
 * then drives an AdSimulation. Parsing returns an optional and writes its complaint to an error
 * text, so most input goes through MustParse when it has to be accepted and ErrorOf when it has to
 * be refused. Accepted input fixes the defaults and what a unit inherits; refused input fixes the
 * wording and the path in the error. One test then runs simulated frames with a parsed profile and
 * swaps in another while the simulation is running.
 */
#include "platform/services/ad_simulation_profile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "ads_test_support.h"
#include "platform/services/ad_simulation.h"

namespace services {
namespace {

// A failed parse marks the test as failed but goes on with a default profile, so the caller's own
// checks still run instead of reading an empty optional.
SimulationProfile MustParse(std::string_view text) {
  std::string error;
  auto profile = ParseSimulationProfileText(text, &error);
  EXPECT_TRUE(profile.has_value()) << error;
  return profile.value_or(SimulationProfile{});
}

// The opposite of MustParse: text that is accepted by mistake fails here and is printed, and the
// error goes back to the caller to be searched.
std::string ErrorOf(std::string_view text) {
  std::string error;
  EXPECT_FALSE(ParseSimulationProfileText(text, &error).has_value()) << text;
  return error;
}

TEST(SimulationProfile, DefaultsWithoutAFile) {
  const SimulationProfile p = MustParse("{}");
  // This comparison alone would let a changed default slip through on both sides, so the lines
  // below pin the values themselves.
  EXPECT_EQ(p, SimulationProfile{});
  EXPECT_TRUE(p.primary.interstitial.defaults.fill);
  EXPECT_EQ(p.primary.interstitial.defaults.loadSeconds, 1.0);
  EXPECT_EQ(p.primary.interstitial.defaults.playSeconds, 5.0);
  EXPECT_EQ(p.primary.rewarded.defaults.playSeconds, 15.0);
  EXPECT_TRUE(p.primary.rewarded.defaults.completes);
  EXPECT_EQ(p.second.rewarded.loadSeconds, 2.0);
  EXPECT_FALSE(p.second.interstitial.showFails);
}

TEST(SimulationProfile, ReadsEveryMemberAndUnitsStartFromTheDefault) {
  // Names that start with an underscore pass as remarks, here at the top and inside a unit. Other
  // unknown names, such as "fils" in the next test, are errors.
  const SimulationProfile p = MustParse(R"({
    "_note": "comments are ignored",
    "primary": {
      "initSeconds": 0.5,
      "interstitial": {
        "default": { "after": 2, "play": 7 },
        "units": {
          "unit-b": { "fill": false, "code": 2, "error": "Network error", "_why": "test" },
          "unit-c": { "showFails": true, "showError": "Nope" }
        }
      },
      "rewarded": { "default": { "complete": false, "reward": 3, "type": "gems" } }
    },
    "second": {
      "initSeconds": 1.5,
      "interstitial": { "fill": false },
      "rewarded": { "fill": true, "after": 4, "reward": 2, "type": "coins", "play": 9 }
    }
  })");
  EXPECT_EQ(p.primary.initSeconds, 0.5);
  // Three layers make up unit-b: the built-in interstitial values, the kind's default (after 2,
  // play 7) and its own fill, code and error. It names neither time, so it ends up with 2 and 7.
  const AdBehaviour& b = p.primary.interstitial.For("unit-b");
  EXPECT_FALSE(b.fill);
  EXPECT_EQ(b.errorCode, 2);
  EXPECT_EQ(b.errorMessage, "Network error");
  EXPECT_EQ(b.loadSeconds, 2.0) << "inherited from default";
  EXPECT_EQ(b.playSeconds, 7.0) << "inherited from default";
  EXPECT_TRUE(p.primary.interstitial.For("unit-c").showFails);
  EXPECT_EQ(p.primary.interstitial.For("unit-c").showError, "Nope");
  // A unit that is not listed gets the kind's default and nothing from its listed neighbours, so
  // it fills although unit-b does not.
  EXPECT_TRUE(p.primary.interstitial.For("other").fill);
  EXPECT_EQ(p.primary.interstitial.For("other").loadSeconds, 2.0);
  EXPECT_FALSE(p.primary.rewarded.For("any").completes);
  EXPECT_EQ(p.primary.rewarded.For("any").rewardAmount, 3.0);
  EXPECT_EQ(p.primary.rewarded.For("any").rewardType, "gems");
  EXPECT_EQ(p.primary.rewarded.For("any").playSeconds, 15.0) << "the kind's built-in default";
  EXPECT_EQ(p.second.initSeconds, 1.5);
  EXPECT_FALSE(p.second.interstitial.fill);
  EXPECT_EQ(p.second.rewarded.loadSeconds, 4.0);
  EXPECT_EQ(p.second.rewarded.rewardType, "coins");
}

TEST(SimulationProfile, ErrorsNameThePathOfTheBadMember) {
  struct Case {
    const char* text;
    // A part of the message, looked for at any position in it.
    const char* says;
  };
  // The path runs from the top member down to the bad one and includes the unit identifier. An
  // array at the top has no path and is reported as "profile".
  const Case cases[] = {
      {"[]", "profile: expected an object"},
      {"{\"third\": {}}", "third: unknown member"},
      {"{\"primary\": 3}", "primary: expected an object"},
      {"{\"primary\": {\"popups\": {}}}", "primary.popups: unknown member"},
      {"{\"primary\": {\"initSeconds\": -1}}", "primary.initSeconds: expected a number >= 0"},
      {"{\"primary\": {\"banner\": {\"defaults\": {}}}}",
       "primary.banner.defaults: unknown member"},
      {"{\"primary\": {\"interstitial\": {\"units\": {\"unit-b\": {\"after\": \"soon\"}}}}}",
       "primary.interstitial.units.unit-b.after: expected a number >= 0"},
      {"{\"primary\": {\"rewarded\": {\"default\": {\"fill\": 1}}}}",
       "primary.rewarded.default.fill: expected true or false"},
      {"{\"primary\": {\"rewarded\": {\"default\": {\"code\": 1.5}}}}",
       "primary.rewarded.default.code: expected an integer"},
      // Past int64 the number arrives unsigned and would read back as -1.
      {"{\"primary\": {\"rewarded\": {\"default\": {\"code\": 18446744073709551615}}}}",
       "primary.rewarded.default.code: the integer is out of range"},
      {"{\"primary\": {\"rewarded\": {\"default\": {\"error\": 5}}}}",
       "primary.rewarded.default.error: expected a text"},
      {"{\"primary\": {\"rewarded\": {\"default\": {\"fils\": true}}}}",
       "primary.rewarded.default.fils: unknown member"},
      {"{\"primary\": {\"rewarded\": {\"units\": {\"\": {}}}}}", "an ad unit identifier is empty"},
      {"{\"second\": {\"rewarded\": {\"reward\": 1.5}}}", "second.rewarded.reward: the second"},
      {"{\"second\": {\"interstitial\": {\"play\": -2}}}", "second.interstitial.play"},
      {"{\"second\": {\"banner\": {}}}", "second.banner: unknown member"},
      {"{ not json", "not valid JSON"},
  };
  for (const Case& c : cases) {
    const std::string error = ErrorOf(c.text);
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
    // Given position 0, rfind can match only at the start, so this asks whether the message begins
    // with the prefix.
    EXPECT_EQ(error.rfind("ad simulation profile: ", 0), 0u) << error;
  }
}

TEST(SimulationProfile, TheSampleContentFileIsValid) {
  const std::string path = std::string(QUARRIMO_SOURCE_DIR) + "/content/ads/simulation.json";
  std::string error;
  const auto profile = LoadSimulationProfile(path, &error);
  // An ASSERT, because the lines below read through the optional.
  ASSERT_TRUE(profile.has_value()) << error;
  EXPECT_TRUE(profile->primary.interstitial.defaults.fill);
  EXPECT_TRUE(profile->second.rewarded.fill);
}

TEST(SimulationProfile, AMissingOrBadFileIsNamedInTheError) {
  std::string error;
  EXPECT_FALSE(LoadSimulationProfile("/nonexistent/simulation.json", &error).has_value());
  EXPECT_NE(error.find("/nonexistent/simulation.json: cannot open"), std::string::npos) << error;

  const std::string path = ::testing::TempDir() + "bad_simulation.json";
  {
    // The block closes the stream, which flushes it, before the loader opens the same file.
    std::ofstream out(path);
    out << R"({"primary": {"banner": {"default": {"after": -3}}}})";
  }
  EXPECT_FALSE(LoadSimulationProfile(path, &error).has_value());
  // The loader puts the file in front of the parser's message, so the order is file, fixed prefix,
  // member path.
  EXPECT_NE(error.find(path + ": ad simulation profile: primary.banner.default.after"),
            std::string::npos)
      << error;
  std::remove(path.c_str());
}

TEST(SimulationProfile, AnAppliedProfileDrivesTheNetworks) {
  const SimulationProfile profile = MustParse(R"({
    "primary": { "interstitial": { "default": { "after": 0.5 },
                                   "units": { "bad": { "fill": false, "error": "Gone" } } } },
    "second": { "initSeconds": 0, "rewarded": { "fill": false } }
  })");
  // Declared ahead of sim and so destroyed after it, since the failure callback below writes to
  // it.
  testing::Recorder rec;
  AdSimulation sim(profile);
  auto good = sim.Primary().CreateInterstitial("good");
  auto bad = sim.Primary().CreateInterstitial("bad");
  bad->OnFailedToLoad().Add([&](const AdError& e) { rec.Add("bad: " + e.message); });
  good->Load({});
  bad->Load({});
  sim.Second().Initialize("abcdef012");
  // Both units inherit the load time of 0.5 seconds, which is 30 frames: enough for one to load
  // and the other to fail.
  testing::StepSeconds(sim, rec, 0.5);
  EXPECT_TRUE(good->IsLoaded());
  EXPECT_FALSE(bad->IsLoaded());
  EXPECT_EQ(rec.Names(), (std::vector<std::string>{"bad: Gone"}));
  // Well past the second network's default load time of 2 seconds, so the missing video comes from
  // fill being false and not from a load still under way.
  testing::StepSeconds(sim, rec, 5.0);
  EXPECT_FALSE(sim.Second().RewardedVideoAvailable());
  EXPECT_EQ(sim.Profile(), profile);

  // A new profile with videos filling makes one available.
  SimulationProfile next = profile;
  next.second.rewarded.fill = true;
  next.second.rewarded.loadSeconds = 1.0;
  // The second network is not initialized again: the new values have to reach it while it runs.
  sim.ApplyProfile(next);
  testing::StepSeconds(sim, rec, 1.0);
  EXPECT_TRUE(sim.Second().RewardedVideoAvailable());
}

TEST(SimulationProfile, ParsesFromAJsonValueToo) {
  // Nested pairs that start with a string become JSON objects. The 2 is an integer here and must
  // still be read as a number of seconds.
  nlohmann::json j = {{"primary", {{"initSeconds", 2}}}};
  std::string error;
  const auto profile = ParseSimulationProfile(j, &error);
  ASSERT_TRUE(profile.has_value()) << error;
  EXPECT_EQ(profile->primary.initSeconds, 2.0);
}

}  // namespace
}  // namespace services
