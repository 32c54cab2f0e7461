#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/run_game.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::RunGame;
using testing_support::TempDir;

constexpr const char* kEnterWorld = testing_support::kEnterWorldScript;
constexpr const char* kScene = "content/scenes/Cubelore/Demos/Demo1_World/World_Scene.json";

// The walls' square with its overhang, and the lane out to the foes' start line.
constexpr int kSquareMin = -33, kSquareMax = 33, kStartLine = 70;
constexpr int kGroundTop = 49;   // the level ground's top cell
constexpr double kWatch = 60;    // seconds the foes have to reach the player
constexpr int kWatchEvery = 15;  // frames between two looks at the foes
// Where the grenade is thrown down: away from the walls, the probe and the foes' path.
constexpr double kThrowX = -30.5, kThrowZ = 40.5;

std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The probe's place as the shipped scene puts it.
json ProbePosition() {
  const json scene = json::parse(Read(fs::path(QUARRIMO_SOURCE_DIR) / kScene));
  for (const json& root : scene["roots"])
    for (const json& c : root.value("components", json::array()))
      if (c.value("type", "") == "DebugPosition") return root["position"];
  return nullptr;
}

double Flat(const json& a, const json& b) {
  return std::hypot(a[0].get<double>() - b[0].get<double>(),
                    a[2].get<double>() - b[2].get<double>());
}

struct Cell {
  int x, y, z;
  std::string Text() const {
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z);
  }
};

// The cells around the point where the grenade lands, one "dump voxel" each.
std::vector<Cell> Blast() {
  std::vector<Cell> cells;
  for (int y = 44; y <= 50; ++y)
    for (int z = int(kThrowZ) - 7; z <= int(kThrowZ) + 6; ++z)
      for (int x = int(kThrowX) - 7; x <= int(kThrowX) + 6; ++x)
        cells.push_back({x, y, z});
  return cells;
}

// The stored progress of "Collect 20 tree", the first mission.
json Collect(const json& prefs) {
  return json::parse(prefs["mission"].get<std::string>())[0];
}

// The shipped scene and templates, from the real spawn: walls on open level ground, foes that
// find their way to the player and stop short of it, a probe on the ground, a damaged voxel
// that heals, and a grenade that digs into the ground and counts towards a mission.
TEST(SampleEndToEnd, TheShippedSampleWorldAsAPlayerMeetsIt) {
  const json probeAt = ProbePosition();
  ASSERT_TRUE(probeAt.is_array()) << "the shipped scene has a probe";
  const Cell probeCell{int(std::floor(probeAt[0].get<double>())),
                       int(std::floor(probeAt[1].get<double>())),
                       int(std::floor(probeAt[2].get<double>()))};
  TempDir profile;

  // The grenade's place in the player's items.
  auto list = RunGame(profile.path, std::string(kEnterWorld) + "dump world\n");
  ASSERT_EQ(list.exitCode, 0) << list.err;
  ASSERT_EQ(list.dumps.size(), 1u) << list.out;
  int grenade = -1;
  for (size_t i = 0; i < list.dumps[0]["items"].size(); ++i)
    if (list.dumps[0]["items"][i]["name"] == "Grenade") grenade = int(i);
  ASSERT_GE(grenade, 0) << list.dumps[0].dump();

  std::string script = std::string(kEnterWorld);
  const int looks = int(kWatch * 60) / kWatchEvery;
  for (int i = 0; i < looks; ++i)
    script += "frames " + std::to_string(kWatchEvery) + "\ndump foes\n";
  for (int z = kSquareMin; z <= kStartLine; ++z)
    for (int x = kSquareMin; x <= kSquareMax; ++x)
      script += "dump surface " + std::to_string(x) + " " + std::to_string(z) + "\n";
  const std::string probeText = probeCell.Text();
  script += "dump probe\nhit " + probeText + " 5\ndump probe\nwait 1.9\ndump probe\n" +
            "wait 0.3\ndump probe\ndump voxel " + probeText + "\n";
  script += "teleport " + std::to_string(kThrowX) + " 50 " + std::to_string(kThrowZ) +
            "\nlook 0 -89\nframes 30\ndump prefs\n";
  for (const Cell& c : Blast())
    script += "dump voxel " + c.Text() + "\n";
  script += "select " + std::to_string(grenade) + "\nuse\nframes 90\n";
  for (const Cell& c : Blast())
    script += "dump voxel " + c.Text() + "\n";
  script += "dump prefs\n";

  auto run = RunGame(profile.path, script);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<json> foes, surfaces, probes, voxels, prefs;
  for (const json& d : run.dumps) {
    if (d.contains("foes")) foes.push_back(d);
    if (d.size() == 4 && d.contains("y") && d.contains("type")) surfaces.push_back(d);
    if (d.contains("voxelIndex")) probes.push_back(d);
    if (d.contains("index") && d.contains("tint")) voxels.push_back(d);
    if (d.contains("mission")) prefs.push_back(d);
  }
  ASSERT_EQ(foes.size(), size_t(looks));
  ASSERT_EQ(probes.size(), 4u);
  ASSERT_EQ(voxels.size(), 1 + 2 * Blast().size());
  ASSERT_EQ(prefs.size(), 2u);

  // Level ground over the square and out to the start line, the walls standing on it.
  int wallColumns = 0;
  std::vector<std::string> wrong;
  for (const json& s : surfaces) {
    const int y = s["y"].is_null() ? -1 : s["y"].get<int>();
    const bool wall = s["type"] == "block" && (y == kGroundTop + 1 || y == kGroundTop + 2);
    wallColumns += wall;
    if (!wall && !(y == kGroundTop && s["type"] == "grass") && wrong.size() < 10)
      wrong.push_back(s.dump());
  }
  EXPECT_EQ(surfaces.size(), size_t(kSquareMax - kSquareMin + 1) * (kStartLine - kSquareMin + 1));
  EXPECT_TRUE(wrong.empty()) << "not level grass, nor a wall on it:\n"
                             << testing::PrintToString(wrong);
  // Thirty walls of 5 to 9 columns; a few cross others.
  EXPECT_GT(wallColumns, 100) << "columns whose top is a wall";

  // Three foes, a second or more apart, that come to some 3 cells from the camera and stay
  // there, standing, apart from each other.
  std::vector<double> spawned;
  for (const json& d : foes) {
    while (spawned.size() < d["foes"].size())
      spawned.push_back(d["time"].get<double>());
  }
  ASSERT_EQ(spawned.size(), 3u) << foes.back().dump();
  for (size_t k = 1; k < spawned.size(); ++k)
    EXPECT_GE(spawned[k] - spawned[k - 1], 1.0 - 1e-6) << "Enemy " << k + 1;
  const json& last = foes.back();
  constexpr double kNear = 3.5;  // the stop at 3, a little room for arriving
  for (size_t k = 0; k < 3; ++k) {
    const std::string name = "Enemy " + std::to_string(k + 1);
    EXPECT_EQ(last["foes"][k]["name"], name);
    size_t reached = foes.size();
    for (size_t i = 0; i < foes.size() && reached == foes.size(); ++i) {
      const json& f = foes[i]["foes"];
      if (f.size() > k && Flat(f[k]["position"], foes[i]["camera"]) <= kNear) reached = i;
    }
    EXPECT_LT(reached, foes.size())
        << name << " never came within " << kNear << " cells: " << last.dump();
    if (reached == foes.size()) continue;
    double nearest = kNear, farthest = 0;
    for (size_t i = reached; i < foes.size(); ++i) {
      const double away = Flat(foes[i]["foes"][k]["position"], foes[i]["camera"]);
      nearest = std::min(nearest, away);
      farthest = std::max(farthest, away);
    }
    for (size_t j = k + 1; j < 3; ++j)  // once they have all stopped
      EXPECT_GE(Flat(last["foes"][k]["position"], last["foes"][j]["position"]), 1.3)
          << name << " and Enemy " << j + 1 << " stand on one spot: " << last.dump();
    EXPECT_LE(farthest, 5) << name << " walks off again";
    EXPECT_GE(nearest, 2.4) << name << " comes nearer than it stops";
    EXPECT_EQ(last["foes"][k]["position"], foes[foes.size() - 2]["foes"][k]["position"])
        << name << " stands still";
  }

  // The probe reports the ground under its marker; the hit voxel there heals after the damage
  // duration.
  EXPECT_EQ(probes[0]["type"], "grass") << probes[0].dump();
  EXPECT_GT(probes[0]["hasContent"].get<int>(), 0) << probes[0].dump();
  EXPECT_EQ(probes[0]["placeholder"]["resistancePointsLeft"], 20) << probes[0].dump();
  EXPECT_EQ(probes[1]["placeholder"]["resistancePointsLeft"], 15) << probes[1].dump();
  EXPECT_TRUE(probes[1]["placeholder"]["cracked"].get<bool>());
  EXPECT_EQ(probes[2]["placeholder"]["resistancePointsLeft"], 15) << "1.9 s: not yet";
  EXPECT_EQ(probes[3]["placeholder"]["resistancePointsLeft"], 20) << "2.2 s: healed";
  EXPECT_FALSE(probes[3]["placeholder"]["cracked"].get<bool>());
  const json& under = voxels[0];
  EXPECT_EQ(probes[3]["voxelIndex"], under["index"]);
  EXPECT_EQ(probes[3]["px"], under["px"]);
  EXPECT_EQ(probes[3]["py"], under["py"]);
  EXPECT_EQ(probes[3]["pz"], under["pz"]);
  EXPECT_EQ(probes[3]["type"], under["type"]);
  EXPECT_EQ(probes[3]["hasContent"], under["content"]);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(probes[3]["position"][i].get<double>(), probeAt[i].get<double>(), 1e-4);

  // The grenade removes voxels around where it lands and "Collect 20 tree" grows with them
  // (up to its target, where it stops counting).
  const size_t n = Blast().size();
  int removed = 0;
  for (size_t i = 0; i < n; ++i) {
    const json &before = voxels[1 + i], &after = voxels[1 + n + i];
    ASSERT_EQ(before["x"], after["x"]);
    if (before["hasContent"].get<bool>() && !after["hasContent"].get<bool>()) ++removed;
    if (!before["hasContent"].get<bool>()) {
      EXPECT_FALSE(after["hasContent"].get<bool>()) << "nothing appears";
    }
  }
  EXPECT_GT(removed, 0);
  const int progressBefore = Collect(prefs[0])["amount"].get<int>();
  EXPECT_EQ(progressBefore, 0);
  EXPECT_EQ(Collect(prefs[1])["amount"].get<int>(), std::min(20, progressBefore + removed));
  EXPECT_EQ(Collect(prefs[1])["status"].get<int>(), progressBefore + removed >= 20 ? 1 : 0);
}

}  // namespace
