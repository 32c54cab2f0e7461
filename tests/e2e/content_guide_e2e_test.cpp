// The worked example of docs/content.md, applied as a player's content folder would hold it and
// played: docs/examples/marble/ is an overlay on the shipped content (a file there is added or
// replaces the shipped one; FILE.edits sets fields of objects in the shipped FILE), and
// docs/examples/marble.script plays it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "common/run_game.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::RunProgram;
using testing_support::TempDir;

const std::string kExample = std::string(QUARRIMO_SOURCE_DIR) + "/docs/examples/marble";

json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in);
}

// The object at "#A/B" of a template ("#" is its root) or a scene (its roots' names first).
json* FindObject(json& doc, const std::string& path) {
  const bool scene = doc.contains("roots");
  json* at = scene ? nullptr : &doc;
  std::stringstream names(path.substr(1));
  for (std::string name; std::getline(names, name, '/');) {
    json& list = at ? (*at)["children"] : doc["roots"];
    at = nullptr;
    for (json& child : list)
      if (child["name"] == name) {
        at = &child;
        break;
      }
    if (!at) return nullptr;
  }
  return at;
}

// Each edit: [{"object": "#A/B", "type": "Component", "set": {field: value, ...}}, ...].
void ApplyEdits(const fs::path& edits, const fs::path& target) {
  json doc = ReadJson(target);
  for (const json& edit : ReadJson(edits)) {
    json* object = FindObject(doc, edit["object"]);
    ASSERT_TRUE(object) << edits << ": no object " << edit["object"] << " in " << target;
    json* component = nullptr;
    for (json& c : (*object)["components"])
      if (c["type"] == edit["type"]) component = &c;
    ASSERT_TRUE(component) << edits << ": " << edit["object"] << " has no " << edit["type"];
    for (const auto& [field, value] : edit["set"].items()) {
      ASSERT_TRUE(component->contains(field))
          << edits << ": " << edit["type"] << "." << field << " is not in the shipped file";
      (*component)[field] = value;
    }
  }
  std::ofstream(target, std::ios::trunc) << doc.dump(1);
}

// The shipped content with the example's overlay.
void BuildContent(const std::string& root) {
  fs::copy(QUARRIMO_CONTENT_DIR, root, fs::copy_options::recursive);
  for (const auto& e : fs::recursive_directory_iterator(kExample)) {
    if (!e.is_regular_file()) continue;
    const fs::path relative = fs::relative(e.path(), kExample);
    const fs::path target = fs::path(root) / relative;
    if (e.path().extension() == ".edits") {
      const fs::path shipped = fs::path(target).replace_extension("");
      ASSERT_TRUE(fs::exists(shipped)) << relative << " edits no shipped file";
      ApplyEdits(e.path(), shipped);
    } else {
      fs::create_directories(target.parent_path());
      fs::copy_file(e.path(), target, fs::copy_options::overwrite_existing);
    }
  }
}

TEST(ContentGuideEndToEnd, TheMarbleExampleChecksCleanAndPlaysAsTheGuideSays) {
  TempDir scratch;
  const std::string content = scratch.path + "/content", profile = scratch.path + "/profile";
  BuildContent(content);
  if (HasFatalFailure()) return;
  const std::string with = "--content '" + content + "' --data-dir '" + profile + "'";

  auto checked = RunProgram("check-content '" + content + "'");
  ASSERT_EQ(checked.exitCode, 0) << checked.out << checked.err;

  // A profile that played the shipped game once: marble is new to its stock and starts at 0.
  const std::string before = scratch.path + "/before.script";
  std::ofstream(before) << testing_support::kEnterWorldScript;
  auto first = RunProgram("--headless --data-dir '" + profile + "' --script '" + before + "'");
  ASSERT_EQ(first.exitCode, 0) << first.err;

  const std::string script = std::string(QUARRIMO_SOURCE_DIR) + "/docs/examples/marble.script";
  auto run = RunProgram("--headless " + with + " --script '" + script + "'");
  ASSERT_EQ(run.exitCode, 0) << run.err << "\n" << run.out;
  ASSERT_EQ(run.dumps.size(), 6u) << run.out;
  const json &world = run.dumps[0], &claimedOne = run.dumps[1], &claimedBoth = run.dumps[2],
             &bought = run.dumps[3], &placed = run.dumps[4], &kept = run.dumps[5];

  // The scene's settings: a world of its own name and seed, the player at its spawn on the
  // level area's top (40).
  EXPECT_EQ(world["name"], "marbleWorld");
  EXPECT_EQ(world["seed"], 11);
  EXPECT_EQ(world["player"]["position"], json::array({4.5, 41.0, 4.5}));
  // The items: the shipped folder's, then the world's own; marble is new to this stock.
  ASSERT_GE(world["items"].size(), 7u) << world.dump();
  EXPECT_EQ(world["items"][5], json::parse(R"({"name": "Marble", "quantity": 0.0})"));
  EXPECT_EQ(world["items"][6]["name"], "MarbleColumn");

  // Quarrying: the shipped mission at 20 (claimed), the example's at 25 (claimed next).
  auto missions = [](const json& prefs) {
    return json::parse(prefs["mission"].get<std::string>());
  };
  ASSERT_EQ(missions(claimedOne).size(), 6u) << claimedOne.dump();
  EXPECT_EQ(missions(claimedOne)[0], json::parse(R"({"id":0,"amount":20,"status":2})"));
  EXPECT_EQ(missions(claimedOne)[4], json::parse(R"({"id":4,"amount":25,"status":1})"));
  EXPECT_EQ(missions(claimedOne)[5]["amount"], 0) << "no marble broken";
  EXPECT_EQ(missions(claimedBoth)[4]["status"], 2);
  EXPECT_EQ(claimedBoth["gold"].get<int>() - claimedOne["gold"].get<int>(), 400);

  // The inventory sold a pack of 100 marble for 500 gold.
  EXPECT_EQ(claimedBoth["gold"].get<int>() - bought["gold"].get<int>(), 500);
  EXPECT_EQ(json::parse(bought["items_key_dict"].get<std::string>())["Marble"], 100);

  // Placed where the player looks; three broken count for "Break 3 marble" only.
  EXPECT_EQ(placed["lastBuild"], "voxel placed") << placed.dump();
  EXPECT_EQ(placed["lastBuildCell"], json::array({4, 41, 3})) << placed.dump();
  EXPECT_NE(run.out.find("\"id\":5,\"amount\":3,\"status\":1"), std::string::npos) << run.out;
  EXPECT_EQ(kept["type"], "marble") << kept.dump();
  EXPECT_NE(run.out.find("Offer: 700 gold for 10 gems"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Pause title: Taking a break"), std::string::npos) << run.out;

  // The world was saved with its marble block when the run ended.
  const std::string after = scratch.path + "/after.script";
  std::ofstream(after) << testing_support::kEnterWorldScript << "dump voxel 4 41 3\n";
  auto again = RunProgram("--headless " + with + " --script '" + after + "'");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  ASSERT_EQ(again.dumps.size(), 1u) << again.out;
  EXPECT_EQ(again.dumps[0]["type"], "marble") << again.dumps[0].dump();
}

}  // namespace
