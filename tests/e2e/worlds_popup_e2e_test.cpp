// The worlds popup as a player uses it: New world asks before the world in play gives way, and
// the list marks the world in play wherever it goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "common/run_game.h"

namespace {

using nlohmann::json;
using testing_support::RunGame;
using testing_support::TempDir;

const std::string kIntoTheWorlds =
    std::string(testing_support::kEnterWorldScript) +
    "wait 4\nclick DailyRewardPopup/BtnClose\nwait 1\n"
    "click BtnPause\nwait 0.5\nclick PausePopup/BtnWorlds\nwait 0.5\n";

// The run's dumps that are lists (dump worlds), or objects of that name (dump ui).
std::vector<json> Lists(const testing_support::GameRun& run) {
  std::vector<json> out;
  std::copy_if(run.dumps.begin(), run.dumps.end(), std::back_inserter(out),
               [](const json& d) { return d.is_array(); });
  return out;
}
std::vector<json> Objects(const testing_support::GameRun& run, const std::string& name) {
  std::vector<json> out;
  std::copy_if(run.dumps.begin(), run.dumps.end(), std::back_inserter(out),
               [&](const json& d) { return d.is_object() && d.value("name", "") == name; });
  return out;
}

// The dumped subtree's object of that name, searched depth first; null when there is none.
const json* Named(const json& tree, const std::string& name) {
  if (!tree.is_object()) return nullptr;
  if (tree.value("name", "") == name) return &tree;
  if (!tree.contains("children")) return nullptr;
  for (const json& child : tree.at("children"))
    if (const json* found = Named(child, name)) return found;
  return nullptr;
}

TEST(WorldsPopupEndToEnd, NewWorldAsksFirstAndNoKeepsTheWorldInPlay) {
  TempDir profile;
  const std::string script = kIntoTheWorlds +
                             "dump world\nclick WorldsPopup/BtnSeedUp\n"
                             "click WorldsPopup/BtnNewWorld\ndump ui WorldsPopup/NewConfirm\n"
                             "dump worlds\nclick WorldsPopup/NewConfirm/BtnNo\n"
                             "dump ui WorldsPopup/NewConfirm\ndump worlds\ndump world\n"
                             "click WorldsPopup/BtnNewWorld\nclick WorldsPopup/NewConfirm/BtnYes\n"
                             "dump ui WorldsPopup/NewConfirm\ndump worlds\ndump world\n";
  const auto run = RunGame(profile.path, script);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<json> worlds = testing_support::DumpsWith(run, "seed"), lists = Lists(run),
                          asks = Objects(run, "NewConfirm");
  ASSERT_EQ(worlds.size(), 3u) << run.out;
  ASSERT_EQ(lists.size(), 3u) << run.out;

  // Asked, naming what would come; nothing made or saved yet.
  ASSERT_EQ(asks.size(), 3u) << run.out;
  EXPECT_TRUE(asks[0]["active"]) << asks[0].dump();
  const json* question = Named(asks[0], "Question");
  ASSERT_TRUE(question) << asks[0].dump();
  EXPECT_EQ(question->value("text", ""), "Start a new world from seed 2, saved as world-1?");
  EXPECT_TRUE(lists[0].empty());
  // No: the question goes, the world in play stays as it was.
  EXPECT_FALSE(asks[1]["active"]);
  EXPECT_TRUE(lists[1].empty());
  EXPECT_EQ(worlds[1]["seed"], worlds[0]["seed"]);
  // Yes: the world in play saved under its own name first, then the new world from the seed
  // shown, saved under the name shown.
  EXPECT_FALSE(asks[2]["active"]);
  ASSERT_EQ(lists[2].size(), 2u) << lists[2].dump();
  std::vector<std::string> names = {lists[2][0]["name"], lists[2][1]["name"]};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"sampleWorld", "world-1"}));
  EXPECT_EQ(worlds[2]["seed"], 2);
  EXPECT_EQ(worlds[2]["saveFileName"], "world-1");
}

TEST(WorldsPopupEndToEnd, TheListMarksTheWorldInPlay) {
  TempDir profile;
  const std::string script =
      kIntoTheWorlds +
      "click WorldsPopup/FieldName\ntype castle\nclick WorldsPopup/BtnSaveAs\n"
      "click WorldsPopup/FieldName\ntype tower\nclick WorldsPopup/BtnSaveAs\n"
      "dump ui WorldsPopup/Content\nclick WorldsPopup/castle/BtnLoad\nwait 1\n"
      "dump ui WorldsPopup/Content\n";
  const auto run = RunGame(profile.path, script);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<json> contents = Objects(run, "Content");
  ASSERT_EQ(contents.size(), 2u) << run.out;
  auto marked = [](const json& content, const char* world) {
    const json* row = Named(content, world);
    EXPECT_TRUE(row) << world << " is not listed: " << content.dump();
    const json* open = row ? Named(*row, "Open") : nullptr;
    return open && open->value("active", false);
  };
  // Saving copies leaves sampleWorld in play (not saved yet, so not listed); loading castle
  // saves sampleWorld and moves the mark to castle.
  EXPECT_FALSE(marked(contents[0], "tower"));
  EXPECT_FALSE(marked(contents[0], "castle"));
  EXPECT_TRUE(marked(contents[1], "castle"));
  EXPECT_FALSE(marked(contents[1], "tower"));
  EXPECT_FALSE(marked(contents[1], "sampleWorld"));
}

}  // namespace
