// The whole game from an empty profile: loading, the daily gift, breaking for a mission,
// building, rewarded videos, a purchase, the paced interstitial, and a restart that finds it
// all again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/run_game.h"

namespace {

using nlohmann::json;
using testing_support::GameRun;
using testing_support::RunGame;
using testing_support::TempDir;

// Script times and expected times are both turned into frames at this rate, so 0.9 s is 54 frames.
// It has to agree with the game's fixed step, or the counted times drift from the real ones.
constexpr int kFps = 60;

// A script that keeps count of the fixed frames it plays. Dumps and `say` lines are labelled
// so that the test reads each one back by name.
class Script {
 public:
  Script& Line(const std::string& line) {
    text_ += line + "\n";
    return *this;
  }
  // Waiting has to go through here to be counted. A "frames" or "wait" command sent with Line
  // leaves frames_ behind and shifts the times worked out from it.
  Script& Frames(int n) {
    frames_ += n;
    return Line("frames " + std::to_string(n));
  }
  // Rounds to the nearest frame, so that a product just below a whole number does not lose one.
  Script& Wait(double seconds) { return Frames(static_cast<int>(std::lround(seconds * kFps))); }
  Script& Dump(const std::string& label, const std::string& what) {
    // The label goes out on a line of its own just before the dump, and Read gives it to the next
    // JSON line that is not an offer.
    return Line("say @" + label).Line("dump " + what);
  }
  Script& Say(const std::string& label, const std::string& text) {
    // Read cuts at the first space, so a label must not contain one; the text after it may.
    return Line("say =" + label + " " + text);
  }
  // From the program's start through the loading screen into the world.
  Script& EnterWorld() {
    // One frame and 8.5 s make 511 frames, so the world is entered at about 8.517 s. The three
    // frames that follow already count as time in the world.
    Frames(1).Wait(8.5).Line("click BtnStart");
    entered_ = frames_;
    return Frames(3).Line("wait ready");  // the sample world is ready within these frames
  }
  double SinceEntering() const { return static_cast<double>(frames_ - entered_) / kFps; }
  double EnteredAt() const { return static_cast<double>(entered_) / kFps; }
  Script& WaitUntilSinceEntering(double seconds) {
    // The target is an absolute frame, so time spent on earlier steps is taken off the wait. For
    // 88 s it is 511 + 5280 = 5791; a target already passed adds nothing.
    const int target = entered_ + static_cast<int>(std::lround(seconds * kFps));
    return target > frames_ ? Frames(target - frames_) : *this;
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  int frames_ = 0;
  int entered_ = 0;
};

// What a run printed, by label.
struct Output {
  std::map<std::string, json> dumps;
  std::map<std::string, std::string> said;
  std::vector<json> offers;  // the `admanager watch-offers` lines
};

// Sorts the printed lines by their first character: "@" names the dump to come, "=" carries a
// label with its text, and what remains is kept if it parses as JSON. A label used twice keeps its
// last value.
Output Read(const GameRun& run) {
  Output o;
  std::istringstream lines(run.out);
  std::string line, label;
  while (std::getline(lines, line)) {
    if (line.rfind("@", 0) == 0) {
      label = line.substr(1);
    } else if (line.rfind("=", 0) == 0) {
      const size_t space = line.find(' ');
      // For "=bar8 100 shown" the key is "bar8" and the text "100 shown". With no space, the huge
      // count makes substr take the rest of the line as the key.
      o.said[line.substr(1, space - 1)] = space == std::string::npos ? "" : line.substr(space + 1);
    } else if (json j = json::parse(line, nullptr, false); !j.is_discarded()) {
      // An offer can be printed at any moment, even between a label and its dump, so it is taken
      // out first and the label goes on waiting.
      if (j.is_object() && j.contains("offer")) {
        o.offers.push_back(j["offer"]);
      } else if (!label.empty()) {
        o.dumps[label] = j;
        // Clearing the label keeps later JSON without a label from overwriting this dump.
        label.clear();
      }
    }
  }
  return o;
}

// The node under `node` found by a path of direct child names; null when there is none.
const json* At(const json& node, const std::vector<std::string>& path) {
  // The result points into the given tree, so the dump must outlive it. Among children of the same
  // name the first is taken.
  const json* at = &node;
  for (const std::string& name : path) {
    const json* next = nullptr;
    for (const json& c : (*at)["children"]) {
      if (c["name"] == name) {
        next = &c;
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
  }
  return at;
}

bool Shown(const json& node, const std::vector<std::string>& path) {
  const json* n = At(node, path);
  // A missing node reads the same as a hidden one, so a check for false does not prove that the
  // node exists.
  return n && (*n)["visible"].get<bool>();
}

std::string TextOf(const json& node, const std::vector<std::string>& path) {
  const json* n = At(node, path);
  // The placeholder makes a missing node or text show up as a readable mismatch instead of an
  // exception.
  return n && n->contains("text") ? (*n)["text"].get<std::string>() : "(none)";
}

// The rows of a popup's list, empty when the dump has none.
const json& RowsOf(const json& popup) {
  // Static, because the function returns a reference and the empty list must outlive the call.
  static const json none = json::array();
  const json* content = At(popup, {"Panel", "Content"});
  return content ? (*content)["children"] : none;
}

json Stored(const json& prefs, const std::string& key) {
  // These prefs are strings that themselves hold JSON, so they are parsed a second time here. A
  // missing key throws from at().
  return json::parse(prefs.at(key).get<std::string>());
}

// The reminders that `quarrimo notifications` lists as scheduled, one line each.
std::vector<std::string> ScheduledReminders(const std::string& dataDir) {
  std::vector<std::string> out;
#ifdef QUARRIMO_BINARY
  const std::string cmd =
      std::string("'") + QUARRIMO_BINARY + "' notifications --data-dir '" + dataDir + "'";
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return out;
  std::string text;
  char buf[4096];
  size_t n;
  // Reads until the pipe gives nothing more, as the output may be longer than one buffer.
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
    text.append(buf, n);
  pclose(pipe);
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find(" first ") != std::string::npos) out.push_back(line);
  }
#else
  (void)dataDir;
#endif
  return out;
}

// A voxel's position; Text gives it in the "x y z" form that the script's voxel and break commands
// take.
struct Cell {
  int x, y, z;
  std::string Text() const {
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z);
  }
};

TEST(GameEndToEnd, AFirstDayOfPlayFromAnEmptyProfileAndTheStartAfterIt) {
  TempDir profile;

  // --- First start: the loading bar, the world, the daily gift one second after it is ready.
  Script first;
  first.Frames(1).Wait(3).Say("bar3",
                              "{percent:Canvas/Progress/BarFill} {visible:Canvas/StartGroup}");
  first.Wait(5.5).Say("bar8", "{percent:Canvas/Progress/BarFill} {visible:Canvas/StartGroup}");
  first.Line("click BtnStart").Frames(3).Line("wait ready");
  first.Wait(0.9).Dump("before", "ui Popups");
  first.Wait(0.2).Dump("opened", "ui Popups");
  first.Wait(2.5).Dump("closable", "ui Popups");
  first.Line("click DailyRewardPopup/BtnClose").Wait(0.5);
  first.Dump("hud", "ui Hud").Dump("prefs", "prefs").Dump("world", "world");
  // Dry columns to dig in later: their surfaces, to pick grass without a tree over it.
  for (int x = 2; x < 10; ++x)
    for (int z = 2; z < 10; ++z)
      first.Dump("s" + std::to_string(x) + "," + std::to_string(z),
                 "surface " + std::to_string(x) + " " + std::to_string(z));
  GameRun run1 = RunGame(profile.path, first.Text(), "--clock 2024-03-15T09:30:00+02:00");
  ASSERT_EQ(run1.exitCode, 0) << run1.err;
  Output o1 = Read(run1);

  std::istringstream bar3(o1.said["bar3"]);
  int percent = -1;
  std::string start;
  bar3 >> percent >> start;
  EXPECT_GT(percent, 10) << "part way at 3 s of 8";
  EXPECT_LT(percent, 90);
  EXPECT_EQ(start, "hidden");
  EXPECT_EQ(o1.said["bar8"], "100 shown");
  ASSERT_TRUE(o1.dumps.count("opened") && o1.dumps.count("closable")) << run1.out;
  EXPECT_TRUE(o1.dumps["before"]["children"].empty()) << "no popup before a second has passed";
  const json& opened = o1.dumps["opened"];
  EXPECT_TRUE(Shown(opened, {"DailyRewardPopup(Clone)"}));
  EXPECT_TRUE(Shown(opened, {"DailyRewardPopup(Clone)", "Panel", "Day1", "Claim"}));
  EXPECT_FALSE(Shown(opened, {"DailyRewardPopup(Clone)", "Panel", "BtnClose"}));
  EXPECT_TRUE(Shown(o1.dumps["closable"], {"DailyRewardPopup(Clone)", "Panel", "BtnClose"}));
  // The first cell's reward, as the cell shows it, lands in the wallet and in the store.
  const std::string dayOne = TextOf(opened, {"DailyRewardPopup(Clone)", "Panel", "Day1", "Reward"});
  ASSERT_NE(dayOne.find("<sprite=0>"), std::string::npos) << dayOne << " is not gold";
  const int dailyGold = std::stoi(dayOne);
  EXPECT_GT(dailyGold, 0);
  EXPECT_EQ(TextOf(o1.dumps["hud"], {"Gold", "Amount"}), std::to_string(dailyGold));
  const json& prefs1 = o1.dumps["prefs"];
  EXPECT_EQ(prefs1["gold"], dailyGold);
  EXPECT_EQ(prefs1["gem"], 0);
  EXPECT_EQ(Stored(prefs1, "gift_daily")["isReceived"], true);
  EXPECT_EQ(Stored(prefs1, "mission"), json::parse(R"([{"id":0,"amount":0,"status":0},
      {"id":1,"amount":0,"status":0},{"id":2,"amount":0,"status":0},{"id":3,"amount":0,"status":0}])"));
  const std::vector<std::string> reminders = ScheduledReminders(profile.path);
  EXPECT_EQ(reminders.size(), 2u) << "the first start of the day schedules both reminders";

  int hut = -1;
  const json& items = o1.dumps["world"]["items"];
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i]["name"] == "SmallHut") hut = static_cast<int>(i);
  }
  ASSERT_GE(hut, 0) << items.dump();
  EXPECT_EQ(items[static_cast<size_t>(hut)]["quantity"], 2.0);
  std::vector<Cell> cells;
  for (const auto& [label, s] : o1.dumps) {
    if (label[0] == 's' && s.value("type", "") == "grass" && cells.size() < 20) {
      cells.push_back({s["x"].get<int>(), s["y"].get<int>() - 3, s["z"].get<int>()});
    }
  }
  ASSERT_EQ(cells.size(), 20u) << "twenty dry columns near the spawn";

  // --- Later that morning: dig for the mission, build both huts, earn gems, buy a hut.
  Script second;
  second.Line("admanager watch-offers").EnterWorld().Wait(1.5).Dump("noDaily", "ui Popups");
  second.Dump("entrySounds", "sounds");
  for (size_t i = 0; i < cells.size(); ++i) {
    second.Dump("v" + std::to_string(i), "voxel " + cells[i].Text());
    second.Line("break " + cells[i].Text());
    if (i == 18) second.Say("m19", "{pref:mission}");
  }
  second.Say("m20", "{pref:mission}").Frames(1).Dump("digSounds", "sounds");
  second.Line("click BtnMission").Wait(0.5).Dump("missions", "ui MissionPopup");
  second.Line("click MissionPopup/BtnClaim").Frames(2).Dump("claimed", "ui MissionPopup");
  second.Dump("afterClaim", "prefs");
  second.Line("click MissionPopup/BtnClose").Wait(0.5);
  // Both units of the hut: each build shows the preview first and places it on the next use,
  // the first to the player's right, the second to the left (ahead, the wall the player stands
  // on is in the way).
  second.Line("select " + std::to_string(hut)).Line("look -90 -45").Frames(2);
  for (int i = 0; i < 4; ++i) {
    if (i == 2) second.Line("look 90 -45").Frames(2);
    second.Line("use").Frames(2).Dump("build" + std::to_string(i), "world");
  }
  second.Dump("bar", "ui Hud/ItemBar").Dump("built", "prefs").Dump("buildSounds", "sounds");
  // Fifteen rewarded videos of 2 gems each; each plays in full before the next.
  for (int i = 0; i < 15; ++i)
    second.Line("click BtnWatchVideo")
        .Wait(18)
        .Say("gem" + std::to_string(i), "{text:Hud/Gem/Amount}");
  second.Line("click BtnInventory").Wait(0.5).Line("click InventoryPopup/TabModel").Frames(2);
  second.Dump("offered", "ui InventoryPopup/Content");
  second.Line("click InventoryPopup/BtnBuy").Frames(2).Dump("bought", "ui InventoryPopup/Content");
  second.Line("click InventoryPopup/BtnClose").Wait(0.5);
  second.Dump("barAfter", "ui Hud/ItemBar").Dump("hud", "ui Hud").Dump("final", "prefs");
  GameRun run2 = RunGame(profile.path, second.Text(), "--clock 2024-03-15T09:40:00+02:00");
  ASSERT_EQ(run2.exitCode, 0) << run2.err;
  Output o2 = Read(run2);

  EXPECT_FALSE(Shown(o2.dumps["noDaily"], {"DailyRewardPopup(Clone)"})) << "same day";
  // What the player heard, in order: the start button; a dig for each voxel, from where it
  // was; the mission's buttons and the jingle of its gold; for each hut its preview's chime and
  // the thump of its placing.
  auto names = [](const json& dump) {
    std::vector<std::string> out;
    for (const json& s : dump["sounds"])
      out.push_back(s["name"]);
    return out;
  };
  EXPECT_EQ(names(o2.dumps["entrySounds"]), std::vector<std::string>{"ui_press"});
  const json& digs = o2.dumps["digSounds"]["sounds"];
  ASSERT_EQ(digs.size(), cells.size()) << digs.dump();
  for (size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(digs[i]["name"],
              "dig_" + o2.dumps["v" + std::to_string(i)]["type"].get<std::string>());
    EXPECT_EQ(digs[i]["at"], json::array({cells[i].x + 0.5, cells[i].y + 0.5, cells[i].z + 0.5}));
  }
  EXPECT_EQ(names(o2.dumps["buildSounds"]),
            (std::vector<std::string>{"ui_press", "ui_press", "reward", "ui_press", "preview_show",
                                      "build_place", "preview_show", "build_place"}));
  for (size_t i = 0; i < cells.size(); ++i) {
    const json& v = o2.dumps["v" + std::to_string(i)];
    ASSERT_TRUE(v["hasContent"].get<bool>()) << v.dump();
    EXPECT_NE(v["type"], "water");
    EXPECT_NE(v["type"], "trunk") << "a trunk would fell its tree and count more";
  }
  EXPECT_EQ(json::parse(o2.said["m19"])[0], json::parse(R"({"id":0,"amount":19,"status":0})"));
  EXPECT_EQ(json::parse(o2.said["m20"])[0], json::parse(R"({"id":0,"amount":20,"status":1})"));
  ASSERT_EQ(RowsOf(o2.dumps["missions"]).size(), 4u) << run2.out;
  const json& firstRow = RowsOf(o2.dumps["missions"])[0];
  EXPECT_EQ(TextOf(firstRow, {"Name"}), "Collect 20 tree");
  EXPECT_EQ(TextOf(firstRow, {"Progress"}), "20/20");
  EXPECT_EQ(TextOf(firstRow, {"Reward"}), "100<sprite=0>");
  EXPECT_TRUE(Shown(firstRow, {"BtnClaim"}));
  ASSERT_EQ(RowsOf(o2.dumps["claimed"]).size(), 4u);
  const json& claimedRow = RowsOf(o2.dumps["claimed"])[0];
  EXPECT_FALSE(Shown(claimedRow, {"BtnClaim"}));
  EXPECT_TRUE(Shown(claimedRow, {"Claimed"}));
  const int gold = dailyGold + 100;
  EXPECT_EQ(o2.dumps["afterClaim"]["gold"], gold) << "100 for the mission";
  EXPECT_EQ(Stored(o2.dumps["afterClaim"], "mission")[0]["status"], 2);

  const std::vector<std::string> outcomes = {"preview shown", "model placed", "preview shown",
                                             "model placed"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(o2.dumps["build" + std::to_string(i)]["lastBuild"], outcomes[i]) << "use " << i;
  }
  EXPECT_EQ(o2.dumps["build3"]["items"][hut]["quantity"], 0.0);
  EXPECT_EQ(Stored(o2.dumps["built"], "items_key_dict")["Small hut"], 0);
  EXPECT_EQ(Stored(o2.dumps["built"], "mission")[2]["status"], 1) << "a small project built";
  const json& slot = o2.dumps["bar"]["children"][0]["children"][hut];
  EXPECT_FALSE(slot["visible"].get<bool>()) << "the bar hides an item that ran out";

  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(o2.said["gem" + std::to_string(i)], std::to_string(2 * (i + 1))) << "video " << i;
  }
  EXPECT_TRUE(o2.offers.empty()) << "videos are not play: no interstitial is offered over them";

  // The hut row offers one hut for 30 gems, exactly what the videos paid.
  const json& offered = o2.dumps["offered"]["children"][hut];
  EXPECT_TRUE(offered["visible"].get<bool>());
  EXPECT_EQ(TextOf(offered, {"Amount"}), "0");
  EXPECT_TRUE(Shown(offered, {"Buy"}));
  EXPECT_EQ(TextOf(offered, {"Buy", "Pack"}), "x1");
  EXPECT_EQ(TextOf(offered, {"Buy", "BtnBuy", "Price"}), "30");
  const json& bought = o2.dumps["bought"]["children"][hut];
  EXPECT_EQ(TextOf(bought, {"Amount"}), "1");
  EXPECT_FALSE(Shown(bought, {"Buy"}));
  const json& final2 = o2.dumps["final"];
  EXPECT_EQ(final2["gem"], 0);
  EXPECT_EQ(final2["gold"], gold);
  EXPECT_EQ(Stored(final2, "items_key_dict")["Small hut"], 1);
  EXPECT_EQ(TextOf(o2.dumps["hud"], {"Gem", "Amount"}), "0");
  const json& slotAfter = o2.dumps["barAfter"]["children"][0]["children"][hut];
  EXPECT_TRUE(slotAfter["visible"].get<bool>());
  EXPECT_EQ(TextOf(slotAfter, {"Amount"}), "1");

  // --- The start after: everything is as it was left; then 90 s of play with no popup open.
  Script third;
  third.Dump("start", "prefs").Line("admanager watch-offers").EnterWorld();
  third.Wait(1.5).Dump("popups", "ui Popups").Dump("hud", "ui Hud").Dump("world", "world");
  third.Dump("dug", "voxel " + cells[0].Text());
  third.Line("click BtnMission").Wait(0.5).Dump("missions", "ui MissionPopup");
  third.Line("click MissionPopup/BtnClose").Wait(0.5).Dump("entered", "prefs");
  third.WaitUntilSinceEntering(88).Dump("quiet", "ui Popups");
  std::vector<double> sampledAt;
  for (int i = 0; i < 60; ++i) {  // every 0.1 s from 88 s to 94 s
    sampledAt.push_back(third.SinceEntering());
    third.Say("o" + std::to_string(i), "{visible:Hud/LoadingAds}").Frames(6);
  }
  third.Dump("duringAd", "ui Popups").Dump("logDuringAd", "log");
  third.WaitUntilSinceEntering(100).Dump("afterAd", "ui Popups").Dump("logAfterAd", "log");
  third.Line("quit");
  GameRun run3 =
      RunGame(profile.path, third.Text(), "--clock 2024-03-15T09:50:00+02:00 --debug-log");
  ASSERT_EQ(run3.exitCode, 0) << run3.err;
  Output o3 = Read(run3);

  EXPECT_EQ(o3.dumps["start"], final2) << "the store holds what the last run left";
  EXPECT_EQ(o3.dumps["entered"], final2) << "entering the world on the same day changes nothing";
  EXPECT_FALSE(Shown(o3.dumps["popups"], {"DailyRewardPopup(Clone)"})) << "today's gift is taken";
  EXPECT_EQ(TextOf(o3.dumps["hud"], {"Gold", "Amount"}), std::to_string(gold));
  EXPECT_EQ(TextOf(o3.dumps["hud"], {"Gem", "Amount"}), "0");
  EXPECT_EQ(o3.dumps["world"]["items"][hut]["quantity"], 1.0);
  EXPECT_FALSE(o3.dumps["dug"]["hasContent"].get<bool>()) << "the dug world was saved";
  const json& rows = RowsOf(o3.dumps["missions"]);
  ASSERT_EQ(rows.size(), 4u) << run3.out;
  EXPECT_TRUE(Shown(rows[0], {"Claimed"}));
  EXPECT_EQ(TextOf(rows[2], {"Progress"}), "1/1");
  EXPECT_TRUE(Shown(rows[2], {"BtnClaim"})) << "the small project is still to claim";
  EXPECT_TRUE(ScheduledReminders(profile.path).empty())
      << "a second start on the same day removes the reminders and schedules none";
  EXPECT_EQ(o3.dumps["start"]["notificaiton"], 15);

  // The offer at 90 s: the overlay for two seconds, then the interstitial, then the pause popup.
  for (const json& popup : o3.dumps["quiet"]["children"]) {
    EXPECT_FALSE(popup["active"].get<bool>()) << popup["name"] << " is open before the offer";
  }
  ASSERT_EQ(o3.offers.size(), 1u) << run3.out;
  EXPECT_NEAR(o3.offers[0]["time"].get<double>() - third.EnteredAt(), 90.0, 3.0 / kFps);
  std::vector<int> overlay;
  for (int i = 0; i < 60; ++i) {
    if (o3.said["o" + std::to_string(i)] == "shown") overlay.push_back(i);
  }
  ASSERT_FALSE(overlay.empty());
  EXPECT_NEAR(sampledAt[overlay.front()], 90.0, 0.15);
  EXPECT_NEAR(sampledAt[overlay.back()] - sampledAt[overlay.front()], 2.0, 0.15);
  EXPECT_EQ(overlay.back() - overlay.front() + 1, static_cast<int>(overlay.size()));
  auto logged = [](const json& log, const std::string& text) {
    int n = 0;
    for (const json& e : log)
      n += e["message"].get<std::string>().rfind(text, 0) == 0;
    return n;
  };
  const json& logDuring = o3.dumps["logDuringAd"];
  EXPECT_EQ(logged(logDuring, "HandleAdOpened event received"), 1) << "the interstitial is on";
  EXPECT_EQ(logged(logDuring, "Time Left: "), 1) << "and holds the focus";
  EXPECT_EQ(logged(logDuring, "Time Back: "), 0);
  EXPECT_FALSE(Shown(o3.dumps["duringAd"], {"PausePopup(Clone)"})) << "not before it closes";
  EXPECT_EQ(logged(o3.dumps["logAfterAd"], "Time Back: "), 1) << "the interstitial has closed";
  const json& after = o3.dumps["afterAd"];
  ASSERT_TRUE(Shown(after, {"PausePopup(Clone)"})) << after.dump();
  EXPECT_EQ(after["children"].back()["name"], "PausePopup(Clone)") << "over the other popups";
  EXPECT_EQ((*At(after, {"PausePopup(Clone)", "Panel"}))["scale"], json::parse("[1,1,1]"));
}

}  // namespace
