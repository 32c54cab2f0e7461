// A profile as an earlier build left it (tests/formats/profile: the preference store with every
// record the game keeps, the reminders file, the world the scene saved) and a save of the oldest
// world format still read. Today's program must take all of it as it was written: a record whose
// shape changed would be set aside and started afresh, a file format that moved on would be
// refused, and this test names which.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/run_game.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::TempDir;

const fs::path kFormats = fs::path(QUARRIMO_SOURCE_DIR) / "tests/formats";

// The profile's day (2026-12-30), so no new day changes the records under the test.
constexpr const char* kSameDay = "--clock 2026-12-30T10:30:00+01:00";

json StoredRecord(const json& prefs, const char* key) {
  EXPECT_TRUE(prefs.contains(key)) << key;
  return prefs.contains(key) ? json::parse(prefs[key].get<std::string>()) : json();
}

TEST(StoredFormatsEndToEnd, AProfileOfAnEarlierBuildIsTakenAsItWasWritten) {
  TempDir profile;
  fs::copy(kFormats / "profile", profile.path, fs::copy_options::recursive);
  fs::copy_file(kFormats / "world-v1.qworld", fs::path(profile.path) / "worlds/oldWorld.qworld");

  const auto reminders =
      testing_support::RunProgram("notifications --data-dir '" + profile.path + "'");
  ASSERT_EQ(reminders.exitCode, 0) << reminders.err;
  EXPECT_NE(reminders.out.find("Channels: 2"), std::string::npos) << reminders.out;
  EXPECT_NE(reminders.out.find("Scheduled: 2"), std::string::npos) << reminders.out;
  EXPECT_NE(reminders.out.find("first 2026-12-30 19:00:00"), std::string::npos) << reminders.out;

  const std::string script = std::string(testing_support::kEnterWorldScript) +
                             "wait 2\n"
                             "click BtnMission\nwait 0.5\n"
                             "say gold={text:Gold/Amount} gem={text:Gem/Amount} "
                             "mission={text:MissionPopup/Progress}\n"
                             "click MissionPopup/BtnClose\nwait 0.5\n"
                             "dump settings\n"
                             "dump voxel 3 49 5\n"
                             "console Load oldWorld\nwait ready\n"
                             "dump voxel 1 2 3\n"
                             "dump voxel -37 41 70\n"
                             "dump prefs\n";
  const auto run = testing_support::RunGame(profile.path, script, kSameDay);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("gold=100 gem=25 mission=3/20"), std::string::npos) << run.out;

  json settings, voxels = json::array(), prefs;
  for (const json& d : run.dumps) {
    if (d.contains("masterVolume")) settings = d;
    if (d.contains("chunkExists")) voxels.push_back(d);
    if (d.contains("items_key_dict")) prefs = d;
  }
  ASSERT_TRUE(settings.is_object()) << run.out;
  EXPECT_EQ(settings["mute"], true);
  EXPECT_EQ(settings["viewDistance"], 8);
  EXPECT_EQ(settings["key.jump"], "Q");

  ASSERT_EQ(voxels.size(), 3u) << run.out;
  EXPECT_EQ(voxels[0]["type"], "air") << "the saved world keeps the voxel broken there";
  EXPECT_EQ(voxels[1]["type"], "brick") << "the oldest world format still loads";
  EXPECT_EQ(voxels[2]["type"], "stone");
  EXPECT_EQ(voxels[2]["tint"], "#C8281EFF");

  ASSERT_TRUE(prefs.is_object()) << run.out;
  for (const auto& [key, value] : prefs.items()) {
    EXPECT_EQ(key.find(".corrupt"), std::string::npos) << key << " was set aside: " << value;
  }
  const json stock = StoredRecord(prefs, "items_key_dict");
  EXPECT_EQ(stock["brick"], 37);
  EXPECT_EQ(stock["Torch"], 12);
  EXPECT_EQ(stock["Grenade"], 7);
  EXPECT_EQ(StoredRecord(prefs, "mission")[0]["amount"], 3);
  EXPECT_EQ(StoredRecord(prefs, "gift_daily")["isReceived"], true);
  EXPECT_EQ(StoredRecord(prefs, "spin")["isFree"], true);
  EXPECT_EQ(StoredRecord(prefs, "day_reward")["time"], -8584029874762275808LL);
  EXPECT_EQ(prefs["notificaiton"], 30);
}

}  // namespace
