// The settings and the worlds as a new player meets them: changed in the popups, kept across
// restarts; a world saved as "castle", left, and loaded again from the worlds popup puts the
// player back where the save was made, and so does the world scene's own save at the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/run_game.h"

namespace {

using nlohmann::json;
using testing_support::DumpsWith;
using testing_support::RunGame;
using testing_support::TempDir;

// Into the world, past the daily reward that a first day opens.
const std::string kEnter = std::string(testing_support::kEnterWorldScript) +
                           "wait 4\nclick DailyRewardPopup/BtnClose\nwait 1\n";

TEST(SettingsAndWorldsEndToEnd, SettingsChangedInThePopupAreKeptAcrossARestart) {
  TempDir profile;
  const std::string change = kEnter +
                             "click BtnPause\nwait 0.5\nclick PausePopup/BtnSettings\nwait 0.5\n"
                             "click SettingsPopup/viewDistance/BtnMore\n"
                             "click SettingsPopup/masterVolume/BtnLess\n"
                             "click SettingsPopup/masterVolume/BtnLess\n"
                             "dump ui SettingsPopup/viewDistance\n"
                             "click SettingsPopup/BtnDone\nwait 0.5\ndump world\n";
  const auto first = RunGame(profile.path, change);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_EQ(DumpsWith(first, "chunks").size(), 1u) << first.out;
  EXPECT_EQ(DumpsWith(first, "chunks")[0]["viewDistance"], 8) << "applied to the running world";
  EXPECT_NE(first.out.find("\"8\""), std::string::npos) << "the row shows the new value";

  const auto second = RunGame(profile.path, std::string(testing_support::kEnterWorldScript) +
                                                "dump settings\ndump world\n");
  ASSERT_EQ(second.exitCode, 0) << second.err;
  const std::vector<json> settings = DumpsWith(second, "masterVolume");
  ASSERT_EQ(settings.size(), 1u) << second.out;
  EXPECT_EQ(settings[0]["viewDistance"], 8);
  EXPECT_EQ(settings[0]["masterVolume"], 0.8);
  EXPECT_EQ(DumpsWith(second, "chunks")[0]["viewDistance"], 8) << "the new world starts with it";
}

TEST(SettingsAndWorldsEndToEnd, ALoadFromTheWorldsPopupAndARestartPutThePlayerWhereTheyWere) {
  TempDir profile;
  const std::string play =
      kEnter +
      "teleport 12.5 60 -7.5\nlook 123 -15\nwait 3\ndump world\n"
      "click BtnPause\nwait 0.5\nclick PausePopup/BtnWorlds\nwait 0.5\n"
      "click WorldsPopup/FieldName\ntype castle\nframes 1\n"
      "dump ui WorldsPopup/FieldName\nclick WorldsPopup/BtnSaveAs\n"
      "click WorldsPopup/BtnClose\nwait 1\n"
      "teleport 30.5 60 30.5\nlook 0 0\nwait 3\ndump world\n"
      "click BtnPause\nwait 0.5\nclick PausePopup/BtnWorlds\nwait 0.5\n"
      "dump worlds\nclick WorldsPopup/castle/BtnLoad\nwait 1\ndump world\n"
      // The world in play is not deleted; the other one is, once asked.
      "click WorldsPopup/castle/BtnDelete\ndump ui WorldsPopup/castle/BtnDelete\n"
      "dump ui WorldsPopup/Status\nclick WorldsPopup/sampleWorld/BtnDelete\n"
      "click WorldsPopup/sampleWorld/BtnYes\ndump worlds\n"
      "click WorldsPopup/BtnClose\nwait 1\nlook 40 5\nwait 1\ndump world\n";
  const auto run = RunGame(profile.path, play);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<json> worlds = DumpsWith(run, "player");
  ASSERT_EQ(worlds.size(), 4u) << run.out;
  const json saved = worlds[0]["player"], away = worlds[1]["player"];
  const json loaded = worlds[2]["player"], last = worlds[3]["player"];
  ASSERT_NE(saved["position"], away["position"]) << "the player walked away";
  for (int i : {0, 2})
    EXPECT_DOUBLE_EQ(loaded["position"][i], saved["position"][i]);
  EXPECT_NEAR(loaded["position"][1].get<double>(), saved["position"][1].get<double>(), 0.01);
  EXPECT_FLOAT_EQ(loaded["yaw"].get<float>(), 123);
  EXPECT_FLOAT_EQ(loaded["pitch"].get<float>(), -15);
  EXPECT_EQ(worlds[1]["saveFileName"], "sampleWorld") << "saving a copy leaves the world open";
  EXPECT_EQ(worlds[2]["saveFileName"], "castle");
  EXPECT_NE(run.out.find("\"text\":\"castle|\""), std::string::npos) << "the name as typed";
  EXPECT_NE(run.out.find("\"text\":\"In play\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("castle is the world in play and cannot be deleted"), std::string::npos)
      << run.out;
  // The copy alone before the load (nothing was edited, so nothing saved itself); castle alone
  // once sampleWorld, saved as the load began (its row's Delete found it), was deleted.
  std::vector<size_t> lists;
  for (const json& d : run.dumps)
    if (d.is_array()) lists.push_back(d.size());
  EXPECT_EQ(lists, (std::vector<size_t>{1, 1})) << run.out;

  // The run ended; the world scene saved castle, the world in play: the next run opens it
  // where the player stood.
  const auto again =
      RunGame(profile.path, std::string(testing_support::kEnterWorldScript) + "dump world\n");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  ASSERT_EQ(DumpsWith(again, "player").size(), 1u) << again.out;
  EXPECT_EQ(DumpsWith(again, "player")[0]["saveFileName"], "castle");
  const json back = DumpsWith(again, "player")[0]["player"];
  for (int i : {0, 2})
    EXPECT_DOUBLE_EQ(back["position"][i], last["position"][i]);
  EXPECT_NEAR(back["position"][1].get<double>(), last["position"][1].get<double>(), 0.01);
  EXPECT_FLOAT_EQ(back["yaw"].get<float>(), 40);
}

// Build in sampleWorld, save a copy as castle, build on, load castle, build there, quit, start
// again: each world holds exactly its own work. The closing save once always wrote
// sampleWorld, so castle's work went into it and sampleWorld's own was lost.
TEST(SettingsAndWorldsEndToEnd, EveryWorldKeepsExactlyItsOwnWork) {
  // Three columns away from the sample's walls, and their surfaces (the same terrain in every
  // run: one seed).
  TempDir probeProfile;
  const auto probe = RunGame(probeProfile.path, kEnter +
                                                    "dump surface 20 4\ndump surface 22 4\n"
                                                    "dump surface 24 4\n");
  ASSERT_EQ(probe.exitCode, 0) << probe.err;
  std::vector<std::string> cells;
  for (const json& d : probe.dumps) {
    if (!d.contains("y") || d.contains("index")) continue;
    ASSERT_TRUE(d["y"].is_number()) << d.dump();
    cells.push_back(std::to_string(d["x"].get<int>()) + " " + std::to_string(d["y"].get<int>()) +
                    " " + std::to_string(d["z"].get<int>()));
  }
  ASSERT_EQ(cells.size(), 3u) << probe.out;
  const std::string worldsPopup =
      "click BtnPause\nwait 0.5\nclick PausePopup/BtnWorlds\nwait 0.5\n";
  const std::string dumpCells =
      "dump voxel " + cells[0] + "\ndump voxel " + cells[1] + "\ndump voxel " + cells[2] + "\n";

  TempDir profile;
  const auto play = RunGame(
      profile.path, kEnter + "break " + cells[0] + "\nframes 2\n" + worldsPopup +
                        "click WorldsPopup/FieldName\ntype castle\nframes 1\n"
                        "click WorldsPopup/BtnSaveAs\nclick WorldsPopup/BtnClose\nwait 1\n"
                        "break " +
                        cells[1] + "\nframes 2\n" + worldsPopup +
                        "click WorldsPopup/castle/BtnLoad\nwait 1\nclick WorldsPopup/BtnClose\n"
                        "wait 1\nwait ready\nbreak " +
                        cells[2] + "\nframes 2\n" + dumpCells);
  ASSERT_EQ(play.exitCode, 0) << play.err;

  // Whether each of the three cells is still there, in the order dumped.
  auto held = [](const testing_support::GameRun& run) {
    std::vector<bool> out;
    for (const json& d : run.dumps)
      if (d.contains("index")) out.push_back(d["hasContent"].get<bool>());
    return out;
  };
  ASSERT_EQ(held(play), (std::vector<bool>{false, true, false})) << play.out;

  const auto again = RunGame(profile.path, std::string(testing_support::kEnterWorldScript) +
                                               "dump world\n" + dumpCells + worldsPopup +
                                               "click WorldsPopup/sampleWorld/BtnLoad\nwait 1\n"
                                               "click WorldsPopup/BtnClose\nwait 1\nwait ready\n"
                                               "dump world\n" +
                                               dumpCells);
  ASSERT_EQ(again.exitCode, 0) << again.err;
  const std::vector<json> worlds = DumpsWith(again, "saveFileName");
  ASSERT_EQ(worlds.size(), 2u) << again.out;
  EXPECT_EQ(worlds[0]["saveFileName"], "castle") << "a restart returns to the world open last";
  EXPECT_EQ(worlds[1]["saveFileName"], "sampleWorld");
  EXPECT_EQ(held(again), (std::vector<bool>{false, true, false, false, false, true}))
      << "castle: the first edit and its own; sampleWorld: its two" << again.out;
}

// A new world started from the worlds popup is a world of its own: the one before it is saved
// under its own name first and the new one is saved under its name. The closing save once
// wrote the new world over sampleWorld.
TEST(SettingsAndWorldsEndToEnd, ANewWorldLeavesTheWorldBeforeItAsItWasLeft) {
  TempDir probeProfile;
  const auto probe = RunGame(probeProfile.path, kEnter + "dump surface 20 4\n");
  ASSERT_EQ(probe.exitCode, 0) << probe.err;
  ASSERT_FALSE(probe.dumps.empty()) << probe.out;
  const json surface = probe.dumps.back();
  ASSERT_TRUE(surface["y"].is_number()) << surface.dump();
  const std::string cell = "20 " + std::to_string(surface["y"].get<int>()) + " 4";
  const std::string worldsPopup =
      "click BtnPause\nwait 0.5\nclick PausePopup/BtnWorlds\nwait 0.5\n";

  TempDir profile;
  const auto play = RunGame(profile.path, kEnter + "break " + cell + "\nframes 2\n" + worldsPopup +
                                              "click WorldsPopup/FieldName\ntype fresh\nframes 1\n"
                                              "click WorldsPopup/BtnNewWorld\n"
                                              "click WorldsPopup/NewConfirm/BtnYes\n"
                                              "dump ui WorldsPopup/Status\n"
                                              "click WorldsPopup/BtnClose\nwait 1\ndump world\n");
  ASSERT_EQ(play.exitCode, 0) << play.err;
  EXPECT_NE(play.out.find("New world fresh from seed"), std::string::npos) << play.out;
  ASSERT_EQ(DumpsWith(play, "saveFileName").size(), 1u) << play.out;
  EXPECT_EQ(DumpsWith(play, "saveFileName")[0]["saveFileName"], "fresh");

  const auto again = RunGame(profile.path, std::string(testing_support::kEnterWorldScript) +
                                               "dump world\n" + worldsPopup +
                                               "click WorldsPopup/sampleWorld/BtnLoad\nwait 1\n"
                                               "click WorldsPopup/BtnClose\nwait 1\nwait ready\n"
                                               "dump voxel " +
                                               cell + "\n");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  ASSERT_EQ(DumpsWith(again, "saveFileName").size(), 1u) << again.out;
  EXPECT_EQ(DumpsWith(again, "saveFileName")[0]["saveFileName"], "fresh");
  ASSERT_EQ(DumpsWith(again, "index").size(), 1u) << again.out;
  EXPECT_FALSE(DumpsWith(again, "index")[0]["hasContent"].get<bool>())
      << "sampleWorld kept its edit";
}

}  // namespace
