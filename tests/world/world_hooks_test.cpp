// The game's work at the world engine's hook moments, as the program installs it: one row per
// hook and input, with the stock, the missions and the stored keys that follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/game_fixture.h"
#include "common/item_fixtures.h"
#include "economy/config.h"
#include "economy/data_manager.h"
#include "platform/voxel/player_items.h"
#include "platform/voxel/voxel_removal.h"
#include "platform/voxel/world_services.h"

namespace {

constexpr int kAbsent = -1;

// What a row's hook is given: a voxel item and a model, and the engine's item list.
struct HookInput {
  voxel::WorldHooks& hooks;
  ItemDefinition& stone;
  ItemDefinition& hut;
  voxel::PlayerItems& items;
};

struct HookCase {
  const char* name;
  const char* stored;  // the stored stock before the row; nullptr: none (a first run)
  bool inPlay;         // the world's catalogue load ran before the hook
  // Runs the hook; returns its answer (true for a hook that gives none).
  std::function<bool(HookInput&)> run;
  bool answer;
  int stone, hut;                 // the stock afterwards; kAbsent: not held
  int collect, smallBuild;        // the stored mission progress; kAbsent: none stored
  std::vector<std::string> keys;  // the stored keys afterwards (a set-aside copy as ".corrupt")
};

void PrintTo(const HookCase& c, std::ostream* os) {
  *os << c.name;
}

// The catalogue load of a world start: the stock is read, the two items registered, stored.
bool LoadCatalogue(HookInput& in) {
  in.hooks.catalogueLoading();
  in.hooks.itemRegistered(in.stone, in.items);
  in.hooks.itemRegistered(in.hut, in.items);
  in.hooks.catalogueLoaded();
  return true;
}

const char* kItems = Config::KEY_ITEMS;
const char* kMission = Config::KEY_MISSION;
const std::string kAside = std::string(Config::KEY_ITEMS) + ".corrupt";

const HookCase kCases[] = {
    {"catalogue load, first run: 50 of an item, 2 of a model",
     nullptr,
     false,
     LoadCatalogue,
     true,
     50,
     2,
     kAbsent,
     kAbsent,
     {kItems}},
    {"catalogue load keeps the stored counts, a new title starts at 0",
     R"({"Stone": 7})",
     false,
     LoadCatalogue,
     true,
     7,
     0,
     kAbsent,
     kAbsent,
     {kItems}},
    {"catalogue load over a damaged record: set aside, first-run counts",
     "{not json",
     false,
     LoadCatalogue,
     true,
     50,
     2,
     kAbsent,
     kAbsent,
     {kItems, kAside}},
    {"unitConsuming takes one from the stock",
     R"({"Stone": 5, "Hut": 1})",
     true,
     [](HookInput& in) {
       return in.hooks.unitConsuming({&in.stone, 5});
     },
     true,
     4,
     1,
     kAbsent,
     kAbsent,
     {kItems}},
    {"unitConsuming of an item at 0 changes nothing",
     R"({"Stone": 0, "Hut": 1})",
     true,
     [](HookInput& in) {
       return in.hooks.unitConsuming({&in.stone, 1});
     },
     false,
     0,
     1,
     kAbsent,
     kAbsent,
     {kItems}},
    {"unitConsuming of an empty entry changes nothing",
     R"({"Stone": 5, "Hut": 1})",
     true,
     [](HookInput& in) {
       return in.hooks.unitConsuming({nullptr, 1});
     },
     false,
     5,
     1,
     kAbsent,
     kAbsent,
     {kItems}},
    {"unitConsumed leaves the stock as it is",
     R"({"Stone": 5, "Hut": 1})",
     true,
     [](HookInput& in) {
       in.hooks.unitConsumed({&in.stone, 5}, true);
       return true;
     },
     true,
     5,
     1,
     kAbsent,
     kAbsent,
     {kItems}},
    {"namedConsumption takes the amount",
     R"({"Stone": 5, "Hut": 1})",
     true,
     [](HookInput& in) {
       in.hooks.namedConsumption(in.stone, 3);
       return true;
     },
     true,
     2,
     1,
     kAbsent,
     kAbsent,
     {kItems}},
    {"namedConsumption stops at 0",
     R"({"Stone": 5, "Hut": 1})",
     true,
     [](HookInput& in) {
       in.hooks.namedConsumption(in.stone, 9);
       return true;
     },
     true,
     0,
     1,
     kAbsent,
     kAbsent,
     {kItems}},
    {"voxelRemoved counts towards collecting",
     R"({"Stone": 5, "Hut": 1})",
     true,
     [](HookInput& in) {
       in.hooks.voxelRemoved(voxel::RemovedVoxel{});
       return true;
     },
     true,
     5,
     1,
     1,
     0,
     {kItems, kMission}},
    {"modelBuild counts towards a small project",
     R"({"Stone": 5, "Hut": 1})",
     true,
     [](HookInput& in) {
       in.hooks.modelBuild(in.hut);
       return true;
     },
     true,
     5,
     1,
     0,
     1,
     {kItems, kMission}},
    {"saveLoading stores nothing",
     nullptr,
     false,
     [](HookInput& in) {
       in.hooks.saveLoading(true, "sampleWorld");
       return true;
     },
     true,
     kAbsent,
     kAbsent,
     kAbsent,
     kAbsent,
     {}},
};

class WorldHooksTable : public testing_support::GameFixture,
                        public ::testing::WithParamInterface<HookCase> {
 protected:
  int Stock(const ItemDefinition& item) {
    const int32_t* count = DataManager::Instance()->ItemDict.Find(item.GetTitleOrName());
    return count ? *count : kAbsent;
  }
  // The stored progress of the mission at `id`, or kAbsent.
  int Mission(int id) {
    if (!prefs_->HasKey(kMission)) return kAbsent;
    for (const nlohmann::json& m : nlohmann::json::parse(Stored(kMission)))
      if (m.at("id") == id) return m.at("amount").get<int>();
    return kAbsent;
  }
  std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (const engine::PreferenceValue& v : prefs_->All()) {
      const size_t aside = v.key.find(".corrupt-");
      keys.push_back(aside == std::string::npos ? v.key : v.key.substr(0, aside + 8));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
  }
};

TEST_P(WorldHooksTable, StockMissionsAndStoredKeys) {
  const HookCase& c = GetParam();
  SCOPED_TRACE(c.name);
  if (c.stored) prefs_->SetString(kItems, c.stored);
  std::unique_ptr<ItemDefinition> stone = testing_support::MakeItem("Stone", ItemCategory::Voxel);
  std::unique_ptr<ItemDefinition> hut = testing_support::MakeItem("Hut", ItemCategory::Model);
  voxel::PlayerItems items;
  HookInput in{world_.hooks, *stone, *hut, items};
  if (c.inPlay) LoadCatalogue(in);

  EXPECT_EQ(c.run(in), c.answer);
  EXPECT_EQ(Stock(*stone), c.stone);
  EXPECT_EQ(Stock(*hut), c.hut);
  if (prefs_->HasKey(kItems)) {
    // What is stored is what the stock holds.
    const nlohmann::json held = nlohmann::json::parse(Stored(kItems));
    EXPECT_EQ(held.value("Stone", kAbsent), c.stone);
    EXPECT_EQ(held.value("Hut", kAbsent), c.hut);
  }
  EXPECT_EQ(Mission(0), c.collect);
  EXPECT_EQ(Mission(2), c.smallBuild);
  std::vector<std::string> keys = c.keys;
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(Keys(), keys);
}

INSTANTIATE_TEST_SUITE_P(Hooks, WorldHooksTable, ::testing::ValuesIn(kCases));

}  // namespace
