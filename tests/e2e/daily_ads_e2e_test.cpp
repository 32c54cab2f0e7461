/*
 * Plays the daily reward and the timed and full-screen ads by running the whole game on a script
 * and a set clock, then reading the JSON it dumps. Helpers pick out of a run's dumps the prefs,
 * the ad manager's reports and the UI trees, in the order they were printed. The reward tests keep
 * one profile across runs, so what one start stores decides what the next one shows. The ad tests
 * run on an altered copy of the content, which keeps the rest of the world from interfering.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/run_game.h"

namespace {

using nlohmann::json;
using testing_support::GameRun;
using testing_support::RunGame;
using testing_support::TempDir;

constexpr const char* kClock = "--clock 2024-03-15T09:30:00+02:00";

// From the loading screen into the world: the daily check starts in the world's first frame.
constexpr const char* kEnterWorld = R"(
wait 8.2
click BtnStart
frames 2
)";

// The dumps of prefs (objects with a "gift_daily" member), in order.
std::vector<json> PrefDumps(const GameRun& run) {
  std::vector<json> out;
  for (const json& d : run.dumps) {
    if (d.is_object() && d.contains("gift_daily")) out.push_back(d);
  }
  return out;
}

// The lines printed for one kind of `admanager` report ("offer", "interstitialClosed").
std::vector<json> Reports(const GameRun& run, const std::string& what) {
  std::vector<json> out;
  for (const json& d : run.dumps) {
    if (d.is_object() && d.contains(what)) out.push_back(d[what]);
  }
  return out;
}

// The first dump of a UI subtree named `name`.
const json* Ui(const GameRun& run, const std::string& name, size_t nth = 0) {
  for (const json& d : run.dumps) {
    // The count goes down on a name match alone, since && stops before it otherwise: nth 2 passes
    // over two matching dumps and returns the third. The pointer leads into run.dumps, so the run
    // must outlive it.
    if (d.is_object() && d.value("name", "") == name && nth-- == 0) return &d;
  }
  return nullptr;
}

// The node of a UI dump found by a path of direct child names.
const json* Child(const json& node, const std::vector<std::string>& path) {
  const json* at = &node;
  for (const std::string& name : path) {
    const json* next = nullptr;
    for (const json& c : (*at)["children"]) {
      // There is no break, so among children of the same name the last one is taken.
      if (c["name"] == name) next = &c;
    }
    if (!next) return nullptr;
    at = next;
  }
  return at;
}

bool Visible(const json& popups, const std::vector<std::string>& path) {
  const json* node = Child(popups, path);
  // A node that is absent counts as not visible, so an expectation of false holds both for a popup
  // that was never created and for one that is hidden.
  return node && (*node)["visible"].get<bool>();
}

bool LogHas(const json& log, const std::string& needle) {
  for (const json& e : log) {
    if (e["message"].get<std::string>().find(needle) != std::string::npos) return true;
  }
  return false;
}

const std::vector<std::string> kPopup = {"DailyRewardPopup(Clone)"};
std::vector<std::string> In(std::vector<std::string> rest) {
  rest.insert(rest.begin(), kPopup.begin(), kPopup.end());
  return rest;
}

// The world asks for the daily check once it is ready; by this long after entering it the
// popup has opened and its close control has appeared.
constexpr const char* kSettle = "wait 10\n";

// The prefs are dumped before the world is entered and again after the popup is closed, so the two
// dumps show the stored state on either side of the claim. The close button is clicked twice, two
// frames apart, and the gold must still be 100 and not 200.
TEST(DailyRewardEndToEnd, FirstRunOpensDayZeroAfterTheWorldStartsAndPaysItOnce) {
  TempDir profile;
  std::string script =
      std::string("dump prefs\n") + kEnterWorld + "wait 0.9\ndump ui Popups\n" + kSettle + R"(
dump ui Popups
click DailyRewardPopup/BtnClose
frames 2
click DailyRewardPopup/BtnClose
wait 1
dump prefs
dump ui Popups
)";
  GameRun run = RunGame(profile.path, script, kClock);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto prefs = PrefDumps(run);
  ASSERT_EQ(prefs.size(), 2u) << run.out;
  EXPECT_EQ(prefs[0]["gift_daily"],
            R"({"day":0,"isReceived":false,"isResetDailyWhenTickFullDay":false})");
  EXPECT_EQ(prefs[0]["day_reward"], R"({"time":-8584912054854775808})") << "a day back";
  EXPECT_FALSE(prefs[0].contains("spin"));
  EXPECT_FALSE(prefs[0].contains("gold")) << "nothing earned yet";

  const json* early = Ui(run, "Popups", 0);
  const json* opened = Ui(run, "Popups", 1);
  const json* closed = Ui(run, "Popups", 2);
  ASSERT_TRUE(early && opened && closed) << run.out;
  // The two frames after the start click and the 0.9 s wait come to about 0.93 s at 60 frames a
  // second, just short of the popup's delay.
  EXPECT_TRUE((*early)["children"].empty()) << "not before a second has passed";
  EXPECT_TRUE(Visible(*opened, In({"Panel", "Day1", "Claim"})));
  EXPECT_FALSE(Visible(*opened, In({"Panel", "Day1", "Rewarded"})));
  EXPECT_TRUE(Visible(*opened, In({"Panel", "ClaimGroup"})));
  EXPECT_TRUE(Visible(*opened, In({"Panel", "BtnClose"})));

  EXPECT_EQ(prefs[1]["gold"], 100) << "the first cell, paid once";
  EXPECT_EQ(prefs[1]["gem"], 0);
  EXPECT_EQ(prefs[1]["gift_daily"],
            R"({"day":0,"isReceived":true,"isResetDailyWhenTickFullDay":false})");
  EXPECT_EQ(prefs[1]["spin"], R"({"isFree":true})");
  EXPECT_NE(prefs[1]["day_reward"], prefs[0]["day_reward"]);
  EXPECT_FALSE(Visible(*closed, kPopup));
}

// Three runs share the profile. The first claims day 0 by closing the popup, the second starts on
// the next date, and the third starts again on that second date.
TEST(DailyRewardEndToEnd, NextDayMovesToDayOneAndTheSameDayOpensNothing) {
  TempDir profile;
  std::string claim = std::string(kEnterWorld) + kSettle + "click DailyRewardPopup/BtnClose\n";
  GameRun first = RunGame(profile.path, claim + "wait 1\ndump prefs\n", kClock);
  ASSERT_EQ(first.exitCode, 0) << first.err;

  GameRun next =
      RunGame(profile.path,
              std::string("dump prefs\n") + kEnterWorld + kSettle + "dump prefs\ndump ui Popups\n",
              "--clock 2024-03-16T08:00:00+02:00");
  ASSERT_EQ(next.exitCode, 0) << next.err;
  auto prefs = PrefDumps(next);
  ASSERT_EQ(prefs.size(), 2u) << next.out;
  // Dumped before the world loads, so this is still yesterday's claimed state; the move to day 1
  // shows in the second dump, after the daily check has run.
  EXPECT_EQ(prefs[0]["gift_daily"],
            R"({"day":0,"isReceived":true,"isResetDailyWhenTickFullDay":false})");
  EXPECT_EQ(prefs[0]["gold"], 100);
  EXPECT_EQ(prefs[1]["gift_daily"],
            R"({"day":1,"isReceived":false,"isResetDailyWhenTickFullDay":false})");
  const json* popups = Ui(next, "Popups");
  ASSERT_TRUE(popups) << next.out;
  EXPECT_TRUE(Visible(*popups, In({"Panel", "Day1", "Rewarded"})));
  EXPECT_TRUE(Visible(*popups, In({"Panel", "Day2", "Claim"})));

  // Later that day, with the clock set by the script before the world loads.
  GameRun sameDay = RunGame(profile.path,
                            std::string("clock 2024-03-16T21:00:00+02:00\n") + kEnterWorld +
                                kSettle + "dump prefs\ndump ui Popups\n",
                            "--clock 2024-03-16T09:00:00+02:00");
  ASSERT_EQ(sameDay.exitCode, 0) << sameDay.err;
  auto after = PrefDumps(sameDay);
  ASSERT_EQ(after.size(), 1u);
  // The second run left day 1 unclaimed at 08:00. At 21:00 the date is the same, so the stored
  // time and day stay as they were and the popup does not open, though isReceived is still false.
  EXPECT_EQ(after[0]["day_reward"], prefs[1]["day_reward"]) << "no new day is counted";
  EXPECT_EQ(after[0]["gift_daily"], prefs[1]["gift_daily"]);
  const json* none = Ui(sameDay, "Popups");
  ASSERT_TRUE(none);
  EXPECT_FALSE(Visible(*none, kPopup));
}

// A copy of the content with a world of its own that holds only the popup manager: nothing in
// it offers, shows or opens anything, so what the ad manager does is all there is to see. With
// `offerTimer` the manager's timer runs from the start through its scene data, the switch the
// HUD throws in the real world.
class TestWorldContent {
 public:
  explicit TestWorldContent(bool offerTimer) {
    namespace fs = std::filesystem;
    // The scenes are changed below, so the tree is copied first and the source content stays
    // untouched.
    fs::copy(fs::path(QUARRIMO_SOURCE_DIR) / "content", dir.path,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::path loading = fs::path(dir.path) / "scenes" / "FirstLoading.json";
    // The temporary stream closes at the end of this statement, before the same path is opened for
    // writing further down.
    json doc = json::parse(std::ifstream(loading));
    for (json& root : doc["roots"]) {
      for (json& component : root["components"]) {
        if (component["type"] == "AdsManager") component["isShowAds"] = offerTimer;
      }
    }
    // This temporary is flushed and closed at the semicolon too, so the game finds a complete file
    // when it starts.
    std::ofstream(loading) << doc.dump(1);
    // The nested braces build one root object in an array, with two component objects in its own
    // array. A brace list whose members are all pairs starting with a string becomes an object;
    // other lists become arrays.
    json world = {{"scene", "Cubelore/Demos/Demo1_World/World_Scene"},
                  {"roots",
                   {{{"name", "Popups"},
                     {"components", {{{"type", "UiRoot"}}, {{"type", "PopupManager"}}}}}}}};
    std::ofstream(fs::path(dir.path) / "scenes/Cubelore/Demos/Demo1_World/World_Scene.json")
        << world.dump(1);
  }
  // The leading space lets this be appended straight to the clock argument.
  std::string Arg() const { return " --content '" + dir.path + "'"; }
  TempDir dir;
};

TEST(AdsEndToEnd, TimerOffersEveryNinetySecondsOfGameTimeAcrossTheSceneChange) {
  TestWorldContent content(/*offerTimer=*/true);
  TempDir profile;
  std::string script = std::string("admanager watch-offers\n") + kEnterWorld + "wait 180\n";
  GameRun run = RunGame(profile.path, script, std::string(kClock) + content.Arg());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto offers = Reports(run, "offer");
  // The run lasts a little over 188 s: 8.2 s of loading, two frames and 180 s in the world. Offers
  // at 90 s and 180 s fit into it and a third at 270 s does not. Were the timer to restart with
  // the world, the first would come near 98 s.
  ASSERT_EQ(offers.size(), 2u) << run.out;
  // The tolerance is one and a half frames at 60 frames a second, or 0.025 s.
  EXPECT_NEAR(offers[0]["time"].get<double>(), 90.0, 1.5 / 60);
  EXPECT_NEAR(offers[1]["time"].get<double>(), 180.0, 1.5 / 60);
  EXPECT_TRUE(offers[0]["mainThread"].get<bool>());
}

// The ad is set to play for 120 s. The first log is dumped one frame after it is shown and the
// second after a further 121 s, so they fall on either side of its closing. The last 10 s leave
// room for a second closed callback to turn up and break the count of one.
TEST(AdsEndToEnd, InterstitialTakesTheFocusAndItsClosedCallbackRunsOnceOnTheMainThread) {
  TestWorldContent content(/*offerTimer=*/false);
  TempDir profile;
  std::string script = std::string("admanager watch-offers\n") + kEnterWorld + R"(
wait 2
ads primary interstitial qm-interstitial-main play 120
admanager show-interstitial
frames 1
dump log
wait 121
frames 1
dump log
wait 10
)";
  GameRun run = RunGame(profile.path, script, std::string(kClock) + content.Arg() + " --debug-log");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto shown = Reports(run, "showPopupAds");
  ASSERT_EQ(shown.size(), 1u) << run.out;
  EXPECT_TRUE(shown[0].get<bool>());

  std::vector<json> logs;
  for (const json& d : run.dumps) {
    // Log dumps are arrays while the reports are objects, which is enough to tell them apart.
    if (d.is_array()) logs.push_back(d);
  }
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_TRUE(LogHas(logs[0], "HandleAdOpened event received"));
  EXPECT_TRUE(LogHas(logs[0], "Time Left: ")) << "the ad took the focus";
  EXPECT_FALSE(LogHas(logs[0], "Time Back: "));
  EXPECT_TRUE(LogHas(logs[1], "Time Back: "));
  // Stays at -1 when no such message is found, so the check below fails instead of passing on a
  // missing line. The prefix is 12 characters long, hence the substr(12).
  int away = -1;
  for (const json& e : logs[1]) {
    std::string m = e["message"];
    if (m.rfind("Delta Time: ", 0) == 0) away = std::stoi(m.substr(12));
  }
  // One second of slack is left for a time logged in whole seconds.
  EXPECT_GE(away, 119) << "away for as long as the ad played";

  auto closed = Reports(run, "interstitialClosed");
  ASSERT_EQ(closed.size(), 1u) << run.out;
  EXPECT_TRUE(closed[0]["mainThread"].get<bool>());
  EXPECT_GT(closed[0]["time"].get<double>(), 120.0);
  EXPECT_TRUE(Reports(run, "offer").empty()) << "the return from an ad makes no offer";
}

}  // namespace
