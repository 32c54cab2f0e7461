/*
 * Follows the player's item stock from its stored JSON text through ItemDict to the quantities in
 * items_, and back to the store. WorldStart plays the load sequence, after which AddStock,
 * TakeStock and ConsumeStock change counts by title, or by asset name for an untitled item. Stored
 * texts are compared exactly, so the order of entries matters as much as the counts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/aside_copies.h"
#include "economy/config.h"
#include "economy/item_catalogue.h"
#include "economy_fixture.h"
#include "platform/engine/log.h"
#include "platform/voxel/voxel_catalogue.h"

namespace {

using economy_test::MakeItem;

class Stock : public economy_test::EconomyFixture {
 protected:
  void SetUp() override {
    EconomyFixture::SetUp();
    std::string error;
    auto loaded = voxel::VoxelCatalogue::LoadFolder(rt().GetContent().Root() + "/voxels", &error);
    ASSERT_TRUE(loaded) << error;
    voxels_ = std::make_unique<voxel::VoxelCatalogue>(std::move(*loaded));
  }

  // The game's catalogue as a world start registers it: the defaults folder, then one voxel
  // item per voxel type that is not hidden.
  std::vector<std::unique_ptr<ItemDefinition>> GameCatalogue() {
    std::string error;
    auto defs = LoadItemFolder(rt().GetContent(), "Cubelore/Defaults", voxels_.get(), &error);
    EXPECT_TRUE(error.empty()) << error;
    for (const voxel::VoxelType& type : voxels_->Types()) {
      // Air is left out along with the hidden types, so neither gets an item or a stock entry.
      if (type.id == voxel::kAir || type.hidden) continue;
      auto d = MakeItem(type.name, ItemCategory::Voxel, "voxel_" + type.name);
      d->voxelType = &type;
      defs.push_back(std::move(d));
    }
    return defs;
  }

  // The catalogue load hook: Load, Seed per definition, Store.
  void WorldStart(const std::vector<std::unique_ptr<ItemDefinition>>& defs) {
    // Emptied first, so that a second start within one test does not add to the entries of the
    // first.
    items_ = voxel::PlayerItems();
    DataManager* data = DataManager::Instance();
    // Loading has to come first, so that seeding can tell a stored title from a new one. Storing
    // comes last, so that the text includes what was seeded.
    data->LoadStock();
    for (const auto& d : defs)
      data->SeedItem(*d, items_);
    data->StoreStock();
  }

  // Definitions made by GameCatalogue point at voxel types held in here, so it must stay in place
  // for as long as they are used.
  std::unique_ptr<voxel::VoxelCatalogue> voxels_;
};

TEST_F(Stock, FirstStartSeedsFiftyAndTwoPerModelAndStoresThemInCatalogueOrder) {
  auto defs = GameCatalogue();
  WorldStart(defs);
  ASSERT_EQ(items_.allItems.size(), defs.size());
  // Built in definition order, with counts cast to int because the text holds whole numbers.
  // Titles go in unescaped, which works as long as none contains a quote or a backslash.
  std::string expected = "{";
  for (size_t i = 0; i < defs.size(); ++i) {
    float quantity = defs[i]->category == ItemCategory::Model ? 2 : 50;
    EXPECT_EQ(items_.allItems[i].item, defs[i].get());
    EXPECT_EQ(items_.allItems[i].quantity, quantity) << defs[i]->GetTitleOrName();
    expected += (i ? ",\"" : "\"") + defs[i]->GetTitleOrName() +
                "\":" + std::to_string(static_cast<int>(quantity));
  }
  EXPECT_EQ(Stored(Config::KEY_ITEMS), expected + "}");
  EXPECT_EQ(DataManager::Instance()->ItemDict.Size(), defs.size());
}

TEST_F(Stock, ALaterStartRestoresEveryCountExactlyAndNewItemsStartEmpty) {
  auto defs = GameCatalogue();
  WorldStart(defs);
  DataManager* data = DataManager::Instance();
  // The changes give 50 + 100 = 150, 50 - 50 = 0 and 2 - 1 = 1. None equals its first-run
  // quantity, so a later start that seeded again would show, even for the count of 0.
  ASSERT_TRUE(data->AddStock("Torch", 100));
  ASSERT_TRUE(data->ConsumeStock("Grenade", 50));  // down to 0
  ASSERT_TRUE(data->TakeStock("Watchtower"));
  std::string before = Stored(Config::KEY_ITEMS);

  Restart();  // a new run: the stock comes only from the store
  defs.push_back(MakeItem("Lantern", ItemCategory::Torch));
  WorldStart(defs);
  auto quantity = [&](const std::string& title) {
    for (const auto& e : items_.allItems) {
      if (e.item->GetTitleOrName() == title) return e.quantity;
    }
    return -1.0f;
  };
  EXPECT_EQ(quantity("Torch"), 150);
  EXPECT_EQ(quantity("Grenade"), 0);
  EXPECT_EQ(quantity("Watchtower"), 1);
  EXPECT_EQ(quantity("Small hut"), 2);
  EXPECT_EQ(quantity("stone"), 50);
  // A stock was already stored, so a title new to it gets 0 and not the first-run 50.
  EXPECT_EQ(quantity("Lantern"), 0);
  // Removing the closing brace lets the new entry be appended: the old entries must keep their
  // text and order, with Lantern last.
  before.pop_back();
  EXPECT_EQ(Stored(Config::KEY_ITEMS), before + ",\"Lantern\":0}");
}

TEST_F(Stock, StoredOrderSurvivesAReloadAndTitlesAreEscaped) {
  // The stored order differs from the order of the definitions below and has to survive. The
  // escaped letter is read as ä and written back as plain UTF-8, while the quotes stay escaped.
  prefs_->SetString(Config::KEY_ITEMS, R"({"Zeta":3,"L\u00e4ntern \"big\"":-4,"Alpha":1})");
  std::vector<std::unique_ptr<ItemDefinition>> defs;
  defs.push_back(MakeItem("Alpha", ItemCategory::Voxel));
  defs.push_back(MakeItem("New", ItemCategory::Model));
  defs.push_back(MakeItem("Zeta", ItemCategory::General));
  defs.push_back(MakeItem("Läntern \"big\"", ItemCategory::Torch));
  WorldStart(defs);
  EXPECT_EQ(items_.allItems[0].quantity, 1);
  EXPECT_EQ(items_.allItems[1].quantity, 0);
  EXPECT_EQ(items_.allItems[2].quantity, 3);
  EXPECT_EQ(items_.allItems[3].quantity, -4);  // restored as stored
  EXPECT_EQ(Stored(Config::KEY_ITEMS), R"({"Zeta":3,"Läntern \"big\"":-4,"Alpha":1,"New":0})");
}

TEST_F(Stock, DefinitionsSharingATitleShareOneCount) {
  std::vector<std::unique_ptr<ItemDefinition>> defs;
  defs.push_back(MakeItem("Stone", ItemCategory::Voxel, "stone_a"));
  defs.push_back(MakeItem("Stone", ItemCategory::Model, "stone_b"));
  auto untitled = MakeItem("", ItemCategory::General, "mystery_asset");
  defs.push_back(std::move(untitled));
  WorldStart(defs);
  // The voxel comes first and sets the shared count to 50. The model still receives its own 2 in
  // the list, but the map keeps a single "Stone" entry with 50.
  EXPECT_EQ(items_.allItems[0].quantity, 50);
  EXPECT_EQ(items_.allItems[1].quantity, 2);
  // An untitled item is known by its asset name, not by an empty title shared by all.
  EXPECT_EQ(Stored(Config::KEY_ITEMS), R"({"Stone":50,"mystery_asset":50})");
}

TEST_F(Stock, ChangesStoreTheWholeMapAndRefusalsStoreNothing) {
  std::vector<std::unique_ptr<ItemDefinition>> defs;
  defs.push_back(MakeItem("Torch", ItemCategory::Torch));
  defs.push_back(MakeItem("Sand", ItemCategory::Voxel));
  WorldStart(defs);
  DataManager* data = DataManager::Instance();
  // A single unit lets the first take empty the title and the next one be refused.
  data->ItemDict.Set("Sand", 1);

  // Put in the store before each case. If it is still there afterwards, nothing was written; a
  // change replaces it with the whole map, including titles the call did not touch.
  const std::string sentinel = R"({"untouched":1})";
  // The cases share one map and run in order, each starting from what the last one left: Torch
  // goes 50 + 100 = 150, then 150 - 40 = 110, then stops at 0 when 500 are consumed, which still
  // counts as a change. A case added in the middle shifts the expected texts after it.
  struct Case {
    const char* what;
    std::function<bool()> op;
    bool changes;
    const char* stored;  // when it changes
  } cases[] = {
      {"add to a held title", [&] { return data->AddStock("Torch", 100); }, true,
       R"({"Torch":150,"Sand":1})"},
      {"add to an unknown title", [&] { return data->AddStock("Gold bar", 5); }, false, ""},
      {"add nothing", [&] { return data->AddStock("Torch", 0); }, false, ""},
      {"take the last unit", [&] { return data->TakeStock("Sand"); }, true,
       R"({"Torch":150,"Sand":0})"},
      {"take from none left", [&] { return data->TakeStock("Sand"); }, false, ""},
      {"take an unknown title", [&] { return data->TakeStock("Gold bar"); }, false, ""},
      {"consume an amount", [&] { return data->ConsumeStock("Torch", 40); }, true,
       R"({"Torch":110,"Sand":0})"},
      {"consume past zero", [&] { return data->ConsumeStock("Torch", 500); }, true,
       R"({"Torch":0,"Sand":0})"},
      {"consume from none left", [&] { return data->ConsumeStock("Torch", 1); }, false, ""},
      {"consume a negative amount", [&] { return data->ConsumeStock("Torch", -3); }, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prefs_->SetString(Config::KEY_ITEMS, sentinel);
    EXPECT_EQ(c.op(), c.changes);
    EXPECT_EQ(Stored(Config::KEY_ITEMS), c.changes ? c.stored : sentinel);
  }
}

TEST_F(Stock, AddingHoldsTheCountToItsRange) {
  std::vector<std::unique_ptr<ItemDefinition>> defs;
  defs.push_back(MakeItem("Torch", ItemCategory::Torch));
  WorldStart(defs);
  DataManager* data = DataManager::Instance();
  // 2147483600 + 100 would pass the int32_t maximum by 53, so the count stops at 2147483647
  // instead of wrapping to a negative number. The call still reports success.
  data->ItemDict.Set("Torch", 2147483600);
  ASSERT_TRUE(data->AddStock("Torch", 100));
  EXPECT_EQ(Stored(Config::KEY_ITEMS), R"({"Torch":2147483647})");
}

TEST_F(Stock, AStoredTextOfTheWrongShapeIsSetAsideAndTheStockStartsAfresh) {
  // The texts go wrong at different levels: no JSON at all, a list or number at the top, a count
  // that is a string, a fraction, too large or an object, and text after a complete object.
  const char* texts[] = {"not json",
                         "[1,2]",
                         "7",
                         R"({"Torch":"5"})",
                         R"({"Torch":2.5})",
                         R"({"Torch":99999999999})",
                         R"({"Torch":{"n":1}})",
                         R"({"Torch":5} x)",
                         ""};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // A new run for each text, so that no stock from the previous case remains in memory. The
    // store itself carries over, which is why earlier copies pile up.
    Restart();
    prefs_->SetString(Config::KEY_ITEMS, text);
    // The mission text and the gold are witnesses: setting a bad stock aside must leave other keys
    // alone.
    prefs_->SetString("mission", "[]");
    prefs_->SetInt("gold", 12);
    std::vector<std::unique_ptr<ItemDefinition>> defs;
    defs.push_back(MakeItem("Torch", ItemCategory::Torch));
    defs.push_back(MakeItem("Hut", ItemCategory::Model));
    engine::Log::Clear();
    WorldStart(defs);
    EXPECT_EQ(items_.allItems[0].quantity, 50);  // the first-run quantities
    EXPECT_EQ(items_.allItems[1].quantity, 2);
    EXPECT_EQ(Stored(Config::KEY_ITEMS), R"({"Torch":50,"Hut":2})");
    // The newest copy (a copy of each earlier case is kept too).
    EXPECT_EQ(testing_support::AsideTexts(*prefs_, "items_key_dict").back(), text);
    EXPECT_TRUE(engine::Log::Contains("items_key_dict"));
    EXPECT_EQ(Stored("mission"), "[]");
    EXPECT_EQ(prefs_->GetInt("gold"), 12);
  }
}

TEST_F(Stock, AnIntegerUnderTheKeyIsNotAStock) {
  // The key exists but holds a number and not text. The start then goes as on a first run, and the
  // stored map takes the number's place.
  prefs_->SetInt(Config::KEY_ITEMS, 5);
  std::vector<std::unique_ptr<ItemDefinition>> defs;
  defs.push_back(MakeItem("Torch", ItemCategory::Torch));
  WorldStart(defs);
  EXPECT_EQ(items_.allItems[0].quantity, 50);
  EXPECT_EQ(Stored(Config::KEY_ITEMS), R"({"Torch":50})");
}

}  // namespace
