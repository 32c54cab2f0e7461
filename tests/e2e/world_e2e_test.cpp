#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/run_game.h"

namespace {

using testing_support::RunGame;
using testing_support::TempDir;

constexpr const char* kEnterWorld = testing_support::kEnterWorldScript;

struct Cell {
  int x, y, z;
  std::string Text() const {
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z);
  }
};

// The dumps of one kind ("voxel" dumps carry "index", "surface" dumps a "y" without it).
std::vector<nlohmann::json> VoxelDumps(const testing_support::GameRun& run) {
  // Order is kept, which the callers need to match a dump with its cell by index.
  std::vector<nlohmann::json> out;
  for (const nlohmann::json& d : run.dumps) {
    if (d.contains("index")) out.push_back(d);
  }
  return out;
}

// Three runs over one profile: the first finds the surface, the second breaks voxels and saves,
// the third loads the save and looks again.
TEST(WorldEndToEnd, BrokenVoxelsStayGoneAfterSavingAndRestarting) {
  TempDir profile;
  // The columns of a 5 x 4 patch around the spawn, and the height of their surfaces.
  std::string probe = kEnterWorld;
  // x runs from 4 to 8 and z from 4 to 7, so 5 * 4 = 20 dumps come back, those with x = 4 first.
  for (int x = 4; x < 9; ++x)
    for (int z = 4; z < 8; ++z)
      probe += "dump surface " + std::to_string(x) + " " + std::to_string(z) + "\n";
  auto first = RunGame(profile.path, probe);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_EQ(first.dumps.size(), 20u) << first.out;
  std::vector<Cell> cells;
  for (const nlohmann::json& s : first.dumps) {
    // Checked before the conversion below, which throws when y is not a number.
    ASSERT_TRUE(s["y"].is_number()) << s.dump();
    // In the first column, a surface at 60 gives a cell at 55; the player is then teleported to 55
    // + 6 = 61, just above that surface.
    cells.push_back({s["x"].get<int>(), s["y"].get<int>() - 5, s["z"].get<int>()});
  }

  // Break one voxel five below the surface of every column, then save through the console.
  std::string play = std::string(kEnterWorld) + "teleport 6.5 " + std::to_string(cells[0].y + 6) +
                     " 5.5\nlook 30 -20\n";
  // Cell i yields two dumps, before and after the break, at 2 * i and 2 * i + 1 of the voxel
  // dumps.
  for (const Cell& c : cells)
    play += "dump voxel " + c.Text() + "\nbreak " + c.Text() + "\ndump voxel " + c.Text() + "\n";
  play += "frames 10\nconsole Save sampleWorld\n";
  auto second = RunGame(profile.path, play);
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_NE(second.out.find("console: World saved as sampleWorld"), std::string::npos)
      << second.out;
  auto voxels = VoxelDumps(second);
  ASSERT_EQ(voxels.size(), 40u) << second.out;
  for (size_t i = 0; i < cells.size(); ++i) {
    EXPECT_TRUE(voxels[2 * i]["hasContent"].get<bool>()) << voxels[2 * i].dump();
    EXPECT_NE(voxels[2 * i]["type"], "water") << "the patch must lie under dry ground";
    EXPECT_FALSE(voxels[2 * i + 1]["hasContent"].get<bool>()) << voxels[2 * i + 1].dump();
    EXPECT_TRUE(voxels[2 * i + 1]["modified"].get<bool>());
  }
  EXPECT_TRUE(std::filesystem::exists(profile.path + "/worlds/sampleWorld.qworld"));

  // A new run of the program loads the save at world start: the same 20 voxels are gone,
  // and the voxels next to them are still there.
  std::string check = kEnterWorld;
  // The 20 broken cells come first, then the 20 cells right below them, so the neighbour of cell i
  // is found at 20 + i.
  for (const Cell& c : cells)
    check += "dump voxel " + c.Text() + "\n";
  for (const Cell& c : cells)
    check += "dump voxel " + Cell{c.x, c.y - 1, c.z}.Text() + "\n";
  check += "dump world\n";
  auto third = RunGame(profile.path, check);
  ASSERT_EQ(third.exitCode, 0) << third.err;
  voxels = VoxelDumps(third);
  ASSERT_EQ(voxels.size(), 40u) << third.out;
  for (size_t i = 0; i < cells.size(); ++i) {
    EXPECT_FALSE(voxels[i]["hasContent"].get<bool>()) << voxels[i].dump();
    EXPECT_TRUE(voxels[i]["modified"].get<bool>()) << voxels[i].dump();
    EXPECT_TRUE(voxels[cells.size() + i]["hasContent"].get<bool>()) << voxels[cells.size() + i];
  }
  const nlohmann::json& world = third.dumps.back();
  EXPECT_TRUE(world["ready"].get<bool>());
  EXPECT_EQ(world["saveFileName"], "sampleWorld");
  // A refused save leaves its message in the notice, so an empty one means this save was taken.
  EXPECT_EQ(world["notice"], "");
}

TEST(WorldEndToEnd, ADamagedSaveIsRefusedAndTheWorldStartsFresh) {
  TempDir profile;
  // The stream below does not create folders. It is a temporary, closed at the end of its
  // statement, so the file is complete before the game starts.
  std::filesystem::create_directories(profile.path + "/worlds");
  std::ofstream(profile.path + "/worlds/sampleWorld.qworld") << "QRMWORLD but not a world";
  auto run = RunGame(profile.path, std::string(kEnterWorld) + "dump surface 8 8\ndump world\n");
  // A refused save does not end the game: the run succeeds, and the refusal shows in the notice
  // and the error output.
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(run.dumps.size(), 2u) << run.out;
  EXPECT_TRUE(run.dumps[0]["y"].is_number()) << "fresh terrain is there";
  const std::string notice = run.dumps[1]["notice"].get<std::string>();
  EXPECT_NE(notice.find("refused"), std::string::npos) << notice;
  EXPECT_NE(run.err.find("sampleWorld.qworld"), std::string::npos) << run.err;
}

// A save killed between writing its temporary copy and renaming it leaves NAME.qworld.tmp-PID;
// the next start removes it once that process is gone, and keeps the save itself.
TEST(WorldEndToEnd, TemporaryFilesOfKilledSavesAreRemovedAtStart) {
  TempDir profile;
  std::filesystem::create_directories(profile.path + "/worlds");
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);  // an ended writer
  const std::string tmp = "/worlds/sampleWorld.qworld.tmp-" + std::to_string(child);
  const std::string reminders = "/notifications.json.tmp-" + std::to_string(child);
  std::ofstream(profile.path + tmp) << "QRMWORLD half";
  std::ofstream(profile.path + reminders) << "{\"channels\"";
  std::ofstream(profile.path + "/worlds/other.qworld") << "kept as it is";
  auto run = RunGame(profile.path, "frames 1\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(std::filesystem::exists(profile.path + tmp));
  EXPECT_FALSE(std::filesystem::exists(profile.path + reminders));
  EXPECT_TRUE(std::filesystem::exists(profile.path + "/worlds/other.qworld"));
  EXPECT_NE(run.err.find("removed " + profile.path + tmp + ", left by a write that did not finish"),
            std::string::npos)
      << run.err;
}

// A second copy of the game on a profile in use is refused and says which profile: two copies
// undid each other's world edits, and spent the same gems twice.
TEST(WorldEndToEnd, ASecondCopyOnAProfileInUseIsRefused) {
  TempDir profile;
  auto first = RunGame(profile.path, "frames 1\n");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  // Held as the running copy holds it.
  const int fd = ::open((profile.path + "/lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  const auto second = RunGame(profile.path, "frames 1\n");
  EXPECT_NE(second.exitCode, 0);
  EXPECT_NE(second.err.find("the profile " + profile.path + " is in use by another copy"),
            std::string::npos)
      << second.err;
  ::close(fd);
  const auto third = RunGame(profile.path, "frames 1\n");
  EXPECT_EQ(third.exitCode, 0) << "free again once the other copy ended: " << third.err;
}

TEST(WorldEndToEnd, ConsoleRefusesBadSaveNamesBeforeTheFileSystem) {
  TempDir profile;
  auto run = RunGame(profile.path, std::string(kEnterWorld) +
                                       "console Save ../escape\n"
                                       "console Save a.b\n"
                                       "console Load ../../etc/passwd\n"
                                       "console Save\n");
  // Refused console commands leave the exit code at 0, unlike the faulty script commands of the
  // next test.
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("console: Not saved: save name refused"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("console: Not loaded: save name refused"), std::string::npos);
  EXPECT_NE(run.out.find("console: Save takes one name"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(profile.path + "/escape.qworld"));
  EXPECT_FALSE(std::filesystem::exists(profile.path + "/worlds/a.b.qworld"));
}

TEST(WorldEndToEnd, WorldCommandsRefuseBadArgumentsWithTheirLine) {
  struct Case {
    std::string script;
    const char* message;
  } cases[] = {
      {"teleport 1 2\n", ":1: teleport takes X Y Z"},
      {"look up 0\n", ":1: look takes YAW PITCH"},
      {"break 1 2 3\n", ":1: no voxel world is running"},
      {std::string(kEnterWorld) + "hit 1 2 3 0\n", ": hit takes X Y Z DAMAGE"},
      {std::string(kEnterWorld) + "select 999\n", ": select takes -1 or an index below"},
      {std::string(kEnterWorld) + "dump voxel 1 2\n", ": dump voxel takes X Y Z"},
      {std::string(kEnterWorld) + "dump nonsense\n",
       ": dump takes prefs, scene, log, sounds or ui"},
      {"wait ready soon\n", ":1: wait takes a number of seconds"},
      {"daytime 12:00\n", ":1: no voxel world is running"},
      {"daytime 24:00\n", ":1: daytime takes HH:MM (00:00 to 23:59) or clock"},
      {"daytime 7:5\n", ":1: daytime takes HH:MM"},
      {"daytime noon\n", ":1: daytime takes HH:MM"},
  };
  for (const Case& c : cases) {
    TempDir profile;
    auto run = RunGame(profile.path, c.script);
    EXPECT_NE(run.exitCode, 0) << c.script;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.script << "\n" << run.err;
  }
}

TEST(WorldEndToEnd, UsePlacesTheSelectedVoxelWhereThePlayerLooks) {
  TempDir profile;
  // select takes a position in the items list, so a first run only reads that list.
  auto list = RunGame(profile.path, std::string(kEnterWorld) + "dump world\n");
  ASSERT_EQ(list.exitCode, 0) << list.err;
  ASSERT_EQ(list.dumps.size(), 1u) << list.out;
  const nlohmann::json& items = list.dumps[0]["items"];
  auto indexOf = [&](const std::string& name) {
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i]["name"] == name) return std::to_string(i);
    // Records the failure but goes on; 0 keeps the script well formed, so the second run still
    // gives output to read.
    ADD_FAILURE() << name << " is not among " << items.dump();
    return std::string("0");
  };
  // Look down at the ground ahead, place grass there, then stone against it.
  auto run = RunGame(profile.path, std::string(kEnterWorld) + "look 0 -45\nframes 2\nselect " +
                                       indexOf("grass") + "\nuse\ndump world\nselect " +
                                       indexOf("stone") + "\nuse\ndump world\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(run.dumps.size(), 2u) << run.out;
  const nlohmann::json &before = run.dumps[0], &after = run.dumps[1];
  EXPECT_EQ(before["lastBuild"], "voxel placed") << before.dump();
  EXPECT_EQ(after["lastBuild"], "voxel placed") << after.dump();
  EXPECT_NE(before["lastBuildCell"], after["lastBuildCell"]) << "the second voxel goes in front";
  // Build mode is on in the sample world: placing consumes nothing.
  EXPECT_TRUE(after["buildMode"].get<bool>());
  EXPECT_EQ(after["items"], before["items"]);
}

// The Small hut (item 1) seen as a player places it: looking ahead at the ground near the feet
// the preview stands in front, clear of the player, and is placed; towards the wall the spawn
// stands on it shows its blocked cells and is refused with a notice, and stays up.
TEST(WorldEndToEnd, AModelIsPlacedInFrontOfThePlayerAndRefusedWhereItIsBlocked) {
  TempDir profile;
  const std::string place = std::string(kEnterWorld) +
                            "select 1\nlook -90 -60\nframes 2\nuse\ndump world\nuse\ndump world\n"
                            "dump voxel 9 50 7\nsay {text:Hud/Status}\n";
  auto run = RunGame(profile.path, place);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(run.dumps.size(), 3u) << run.out;
  const nlohmann::json& shown = run.dumps[0];
  ASSERT_TRUE(shown["preview"].is_object()) << shown.dump();
  EXPECT_EQ(shown["preview"]["blocked"], 0) << shown.dump();
  EXPECT_FALSE(shown["preview"]["enclosesPlayer"].get<bool>());
  const int ax = shown["preview"]["anchor"][0], az = shown["preview"]["anchor"][2];
  const double px = shown["player"]["position"][0], pz = shown["player"]["position"][2];
  // The hut spans its anchor's cell and one on every side; the player stays out of that box.
  EXPECT_TRUE(px + 0.3 <= ax - 1 || px - 0.3 >= ax + 2 || pz + 0.3 <= az - 1 || pz - 0.3 >= az + 2)
      << shown.dump();
  EXPECT_EQ(run.dumps[1]["lastBuild"], "model placed") << run.dumps[1].dump();
  EXPECT_EQ(run.dumps[1]["preview"], nullptr);
  EXPECT_EQ(run.dumps[2]["type"], "plank") << run.dumps[2].dump();

  TempDir fresh;  // the first run's save holds its hut
  auto blocked = RunGame(fresh.path, std::string(kEnterWorld) +
                                         "select 1\nlook 0 -60\nframes 2\nuse\nuse\n"
                                         "dump world\nsay {text:Hud/Status}\n");
  ASSERT_EQ(blocked.exitCode, 0) << blocked.err;
  ASSERT_EQ(blocked.dumps.size(), 1u) << blocked.out;
  const nlohmann::json& refused = blocked.dumps[0];
  EXPECT_EQ(refused["lastBuild"], "preview refused") << refused.dump();
  ASSERT_TRUE(refused["preview"].is_object()) << "it stays up: " << refused.dump();
  EXPECT_GT(refused["preview"]["blocked"].get<int>(), 0) << refused.dump();
  EXPECT_NE(blocked.out.find("The model does not fit here"), std::string::npos) << blocked.out;
}

// The lake west of the spawn (its bed at y 20, its surface at 25): a player on the bed sinks no
// further, holds Jump and walks east, swims across at the surface and climbs out on the far
// shore.
TEST(WorldEndToEnd, APlayerSwimsAcrossALakeAndClimbsOut) {
  TempDir profile;
  auto run = RunGame(profile.path, std::string(kEnterWorld) +
                                       "teleport -190.5 22 175.5\nframes 120\ndump world\n"
                                       "look -90 0\nwalk 1 0\nhold jump on\nwait 3\n"
                                       "dump world\nwait 9\nwalk 0 0\nhold jump off\nwait 2\n"
                                       "dump world\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(run.dumps.size(), 3u) << run.out;
  const nlohmann::json& bed = run.dumps[0]["player"];
  EXPECT_TRUE(bed["swimming"].get<bool>()) << bed.dump();
  EXPECT_EQ(bed["position"][1], 21.0) << "on the bed: " << bed.dump();
  const nlohmann::json& across = run.dumps[1]["player"];
  EXPECT_TRUE(across["inWater"].get<bool>()) << across.dump();
  EXPECT_GT(across["position"][1].get<double>() + 1.6, 25.0) << "the head out: " << across.dump();
  const nlohmann::json& out = run.dumps[2]["player"];
  EXPECT_FALSE(out["inWater"].get<bool>()) << out.dump();
  EXPECT_TRUE(out["onGround"].get<bool>()) << out.dump();
  EXPECT_GE(out["position"][1].get<double>(), 25.0) << out.dump();
  EXPECT_GT(out["position"][0].get<double>(), -170.0) << "past the shore: " << out.dump();
}

}  // namespace
