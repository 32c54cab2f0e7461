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
constexpr const char* kScene = "scenes/Cubelore/Demos/Demo1_World/World_Scene.json";
constexpr const char* kPlaceholder = "templates/World/Placeholder.json";

// The probe's voxel: grass on the ground of the sample world, away from the walls.
constexpr int kProbeX = 6, kProbeY = 49, kProbeZ = 46;
// Where the grenade is thrown down: away from the walls, the probe and the foes' path.
constexpr double kThrowX = -30.5, kThrowZ = 40.5;

std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The game's content with the sample world set up as the world scene is meant to have it:
// ground at height 50 (the walls stand on it at 50.5, the foes start on it at 51), a view
// that reaches the foes' start line from the spawn, a Demo with three foes, a probe, and the
// game's placeholder on the placeholder template. The spawn is pinned so that scene and world
// coordinates agree (the origin pivot is the spawn's chunk).
std::string SampleContent(const std::string& folder) {
  const fs::path from = fs::path(QUARRIMO_SOURCE_DIR) / "content";
  fs::copy(from, folder, fs::copy_options::recursive);
  json scene = json::parse(Read(fs::path(folder) / kScene));
  json roots = json::array();
  for (json& root : scene["roots"]) {
    json& components = root["components"];
    bool sample = false;
    for (json& c : components) {
      const std::string type = c.value("type", "");
      sample = sample || type == "Demo" || type == "DebugPosition";
      if (type == "VoxelWorld") {
        c.update({{"terrain", "flat"}, {"flatHeight", 50}, {"spawn", {8.5, 0, 8.5}}});
        c["viewDistance"] = std::max(5, c.value("viewDistance", 0));
      }
    }
    if (!sample) roots.push_back(root);  // the test's own Demo and probe replace any
  }
  roots.push_back({{"name", "Demo"}, {"components", {{{"type", "Demo"}, {"numberOfFoes", 3}}}}});
  roots.push_back({{"name", "Probe"},
                   {"position", {kProbeX + 0.5, kProbeY + 0.5, kProbeZ + 0.5}},
                   {"components", {{{"type", "DebugPosition"}}}}});
  scene["roots"] = roots;
  std::ofstream(fs::path(folder) / kScene) << scene.dump(1);
  if (Read(fs::path(folder) / kPlaceholder).find("VoxelPlaceholder") == std::string::npos) {
    std::ofstream(fs::path(folder) / kPlaceholder) << R"({"name": "Placeholder",
      "components": [{"type": "VoxelPlaceholder", "damageIndicator": "#Cracks"}],
      "children": [{"name": "Cracks", "components": [
          {"type": "ModelRenderer", "material": "Cracks", "shown": false}]}]})";
  }
  return "--content '" + folder + "'";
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

TEST(SampleEndToEnd, FoesGrenadeHealingAndProbeInTheSampleWorld) {
  TempDir profile, content;
  const std::string args = SampleContent(content.path + "/content");

  // The grenade's place in the player's items.
  auto list = RunGame(profile.path, std::string(kEnterWorld) + "dump world\n", args);
  ASSERT_EQ(list.exitCode, 0) << list.err;
  ASSERT_EQ(list.dumps.size(), 1u) << list.out;
  int grenade = -1;
  for (size_t i = 0; i < list.dumps[0]["items"].size(); ++i)
    if (list.dumps[0]["items"][i]["name"] == "Grenade") grenade = int(i);
  ASSERT_GE(grenade, 0) << list.dumps[0].dump();

  std::string script = std::string(kEnterWorld) + "teleport 0.5 50 40.5\n";
  for (int i = 0; i < 12 * 60; ++i)
    script += "frames 1\ndump foes\n";
  const std::string probeCell = Cell{kProbeX, kProbeY, kProbeZ}.Text();
  script += "dump probe\nhit " + probeCell + " 5\ndump probe\nwait 1.9\ndump probe\n" +
            "wait 0.3\ndump probe\ndump voxel " + probeCell + "\n";
  script += "teleport " + std::to_string(kThrowX) + " 50 " + std::to_string(kThrowZ) +
            "\nlook 0 -89\nframes 30\ndump prefs\n";
  for (const Cell& c : Blast())
    script += "dump voxel " + c.Text() + "\n";
  script += "select " + std::to_string(grenade) + "\nuse\nframes 90\n";
  for (const Cell& c : Blast())
    script += "dump voxel " + c.Text() + "\n";
  script += "dump prefs\n";

  auto run = RunGame(profile.path, script, args);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<json> foes, probes, voxels, prefs;
  for (const json& d : run.dumps) {
    if (d.contains("foes")) foes.push_back(d);
    if (d.contains("voxelIndex")) probes.push_back(d);
    if (d.contains("index") && d.contains("tint")) voxels.push_back(d);
    if (d.contains("mission")) prefs.push_back(d);
  }
  ASSERT_EQ(foes.size(), 12u * 60);
  ASSERT_EQ(probes.size(), 4u);
  ASSERT_EQ(voxels.size(), 1 + 2 * Blast().size());
  ASSERT_EQ(prefs.size(), 2u);

  // Three foes, a second or more apart, each walking towards the camera.
  std::vector<double> spawned;
  for (const json& d : foes) {
    while (spawned.size() < d["foes"].size())
      spawned.push_back(d["time"].get<double>());
  }
  ASSERT_EQ(spawned.size(), 3u) << foes.back().dump();
  EXPECT_GT(spawned[0], foes.front()["time"].get<double>()) << "spawned while we watched";
  for (size_t k = 1; k < spawned.size(); ++k)
    EXPECT_GE(spawned[k] - spawned[k - 1], 1.0 - 1e-6) << "Enemy " << k + 1;
  const json& last = foes.back();
  for (size_t k = 0; k < 3; ++k) {
    const std::string name = "Enemy " + std::to_string(k + 1);
    EXPECT_EQ(last["foes"][k]["name"], name);
    json first;
    for (const json& d : foes)
      if (first.is_null() && d["foes"].size() > k) first = d;
    const double from = Flat(first["foes"][k]["position"], first["camera"]);
    const double to = Flat(last["foes"][k]["position"], last["camera"]);
    EXPECT_LT(to, from - 5) << name << " walks towards the camera";
    EXPECT_LT(Flat(last["foes"][k]["destination"], last["camera"]), 1e-3) << name;
  }

  // The hit voxel heals after the damage duration; the probe reports the voxel under it.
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
  EXPECT_EQ(probes[3]["position"], json({kProbeX + 0.5, kProbeY + 0.5, kProbeZ + 0.5}));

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
