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
      "click WorldsPopup/castle/BtnDelete\ndump worlds\nclick WorldsPopup/castle/BtnYes\n"
      "dump worlds\nclick WorldsPopup/BtnClose\nwait 1\ndump world\n";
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
  EXPECT_EQ(worlds[2]["saveFileName"], "castle");
  EXPECT_NE(run.out.find("\"text\":\"castle|\""), std::string::npos) << "the name as typed";
  // Listed after the save; still there once Delete asked; gone once it was confirmed.
  std::vector<size_t> lists;
  for (const json& d : run.dumps)
    if (d.is_array()) lists.push_back(d.size());
  EXPECT_EQ(lists, (std::vector<size_t>{1, 1, 0})) << run.out;

  // The run ended; the world scene saved itself: the next run starts where the player stood.
  const auto again =
      RunGame(profile.path, std::string(testing_support::kEnterWorldScript) + "dump world\n");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  ASSERT_EQ(DumpsWith(again, "player").size(), 1u) << again.out;
  const json back = DumpsWith(again, "player")[0]["player"];
  for (int i : {0, 2})
    EXPECT_DOUBLE_EQ(back["position"][i], last["position"][i]);
  EXPECT_NEAR(back["position"][1].get<double>(), last["position"][1].get<double>(), 0.01);
  EXPECT_FLOAT_EQ(back["yaw"].get<float>(), 123);
}

}  // namespace
