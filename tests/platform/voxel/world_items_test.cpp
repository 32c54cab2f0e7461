/*
 * Checks how a world's item list is built and then spent, using hooks that write to a log so the
 * order of calls is compared as well as the end state. Load takes items from the folder hook and
 * then from the voxel catalogue, and the accepted ones become entries with a quantity in the
 * player's allItems. The consumption tests start from such a load, cut to three entries, then take
 * from the list or add to the one that buildMode selects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/voxel/world_items.h"
#include "voxel_fixture.h"

namespace voxel {
namespace {

// The voxelType stays unset here, so even an item of category Voxel points to no voxel type until
// the caller fills it in. The caller owns the result.
std::unique_ptr<ItemDefinition> Item(const std::string& name, ItemCategory category) {
  auto item = std::make_unique<ItemDefinition>();
  item->name = name;
  item->title = name;
  item->category = category;
  return item;
}

// Keeps the list's order, so one comparison checks content and order together. Every entry must
// hold an item, as the pointer is followed without a test.
std::vector<std::string> Names(const std::vector<InventoryItem>& list) {
  std::vector<std::string> out;
  for (const InventoryItem& e : list)
    out.push_back(e.item->name);
  return out;
}

TEST(WorldItemsTest, CatalogueLoadRegistersTheFoldersInOrderThenOneItemPerShownVoxel) {
  std::vector<std::string> log;
  WorldHooks hooks;
  hooks.catalogueLoading = [&] { log.push_back("loading"); };
  hooks.itemFolder = [&](std::string_view folder, const VoxelCatalogue&) {
    log.push_back("folder " + std::string(folder));
    ItemList list;
    if (folder == kDefaultItemFolder) {
      list.push_back(Item("Grenade", ItemCategory::General));
      list.push_back(Item("stone", ItemCategory::Voxel));  // takes the voxel item's name
      list.push_back(Item("Torch", ItemCategory::Torch));  // places the torch: no "torch" item
      // This pointer, not the name, is what keeps the voxel's own item out: "Torch" and "torch"
      // differ in case and Find tells them apart. It must point into the catalogue handed to Load.
      list.back()->voxelType = &test::TestCatalogue().Get(test::Type("torch"));
    } else if (folder == "Worlds/island") {
      list.push_back(Item("Hut", ItemCategory::Model));
      list.push_back(Item("Grenade", ItemCategory::General));  // taken: skipped
      list.push_back(nullptr);                                 // missing: skipped
    }
    return list;
  };
  hooks.itemRegistered = [&](ItemDefinition& item, PlayerItems& items) {
    log.push_back("seed " + item.name);
    // With this hook set, the hook itself puts the entry in the list and picks its quantity; Load
    // adds none of its own.
    items.allItems.push_back({&item, item.category == ItemCategory::Model ? 2.0f : 50.0f});
  };
  hooks.catalogueLoaded = [&] { log.push_back("loaded"); };

  WorldItems items;
  items.player.buildMode = true;
  items.Load(test::TestCatalogue(), "island", hooks);
  // Each folder's items are seeded before the next folder is asked for, and voxel items follow in
  // catalogue order once all three folders are done. The second Grenade and the null leave no
  // line.
  const std::vector<std::string> expected = {"loading",      "folder Cubelore/Defaults",
                                             "seed Grenade", "seed stone",
                                             "seed Torch",   "folder Worlds/island",
                                             "seed Hut",     "folder island",
                                             "seed dirt",    "seed trunk",
                                             "seed leaves",  "seed glass",
                                             "seed block",   "seed ice",
                                             "seed frosted", "loaded"};
  EXPECT_EQ(log, expected);
  // Four folder items plus seven voxel items; the stone and torch voxels add none because folder
  // items stand in for them.
  EXPECT_EQ(items.player.allItems.size(), 11u) << "water is hidden";
  // Index 3 is Hut, the one Model, after Grenade, stone and Torch.
  EXPECT_EQ(items.player.allItems[3].quantity, 2.0f);
  EXPECT_EQ(items.player.selectedItemIndex, 0);
  // A voxel item carries what its voxel type says.
  const ItemDefinition* glass = items.Find("glass");
  ASSERT_NE(glass, nullptr);
  EXPECT_EQ(glass->category, ItemCategory::Voxel);
  EXPECT_EQ(glass->voxelType, &test::TestCatalogue().Get(test::Type("glass")));
  EXPECT_EQ(glass->color, (ItemColor{0xD5, 0xF1, 0xFF, 0x60}));
  EXPECT_EQ(items.ForVoxel(test::Type("glass")), glass);
  EXPECT_EQ(items.Find("stone")->category, ItemCategory::Voxel);
  EXPECT_EQ(items.Find("stone")->voxelType, nullptr) << "the folder's stone came first";
  EXPECT_EQ(items.Find("torch"), nullptr) << "the torch is offered once, as the Torch";
  EXPECT_EQ(items.ForVoxel(test::Type("torch")), items.Find("Torch"));
}

TEST(WorldItemsTest, WithoutHooksEveryItemStartsWithTheDefaultQuantity) {
  WorldItems items;
  items.defaultQuantity = 7;
  items.Load(test::TestCatalogue(), "", WorldHooks{});
  // Eleven above, less the four folder items, plus the stone and torch voxels that now get items
  // of their own: nine.
  ASSERT_EQ(items.player.allItems.size(), 9u);
  for (const InventoryItem& e : items.player.allItems)
    EXPECT_EQ(e.quantity, 7.0f);
}

class ConsumptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    items.Load(test::TestCatalogue(), "", WorldHooks{});
    items.player.buildMode = true;    // the list of all items is the player's
    // Only the entries are cut. The definitions stay registered, so Find("glass") still works for
    // an item that is not in the list.
    items.player.allItems.resize(3);  // stone, dirt, trunk
    items.player.allItems[1].quantity = 1;
    hooks.unitConsuming = [&](const InventoryItem& e) {
      log.push_back("consuming " + e.item->name + " " + std::to_string(int(e.quantity)));
      return e.item->name == "dirt";
    };
    // Reads the live list rather than the entry passed in, so the log shows the stock at the
    // moment of the call.
    hooks.unitConsumed = [&](const InventoryItem& e, bool stockChanged) {
      log.push_back("consumed " + e.item->name + (stockChanged ? " stock" : "") + " now " +
                    std::to_string(int(items.player.allItems[1].quantity)));
    };
    hooks.namedConsumption = [&](ItemDefinition& item, float amount) {
      log.push_back("named " + item.name + " " + std::to_string(int(amount)));
    };
  }
  WorldItems items;
  WorldHooks hooks;
  std::vector<std::string> log;
};

TEST_F(ConsumptionTest, TheSelectedUnitGoesAfterTheFirstHookAndBeforeTheLast) {
  ASSERT_TRUE(items.Select(1));
  bool displayed = false;
  // The result is a copy taken before the unit came off: it still says 1 while the list already
  // says 0.
  const auto before = items.ConsumeSelectedUnit(hooks, [&] {
    displayed = true;
    log.push_back("display");
  });
  ASSERT_TRUE(before);
  EXPECT_EQ(before->quantity, 1.0f) << "the entry as it was";
  EXPECT_TRUE(displayed);
  EXPECT_EQ(log,
            (std::vector<std::string>{"consuming dirt 1", "display", "consumed dirt stock now 0"}));
  // At zero the entry stays and never goes negative.
  items.ConsumeSelectedUnit(hooks);
  EXPECT_EQ(Names(items.player.allItems), (std::vector<std::string>{"stone", "dirt", "trunk"}));
  EXPECT_EQ(items.player.allItems[1].quantity, 0.0f);
}

TEST_F(ConsumptionTest, NoValidSelectionConsumesNothingAndCallsNoHook) {
  // One below the range, one just past the three entries, and one far out. The index is written
  // directly because Select refuses such values, as the check after the loop shows.
  for (int index : {-1, 3, 100}) {
    items.player.selectedItemIndex = index;
    EXPECT_FALSE(items.ConsumeSelectedUnit(hooks)) << index;
  }
  EXPECT_FALSE(items.Select(3));
  EXPECT_TRUE(log.empty());
}

TEST_F(ConsumptionTest, ANamedAmountComesOffTheFirstEntryHoldingTheItem) {
  ItemDefinition* stone = items.Find("stone");
  // Stone starts at the default of 50, so taking 20 leaves 30 in the first entry and this 9
  // untouched.
  items.player.allItems.push_back({stone, 9});  // a second entry of the same item
  EXPECT_TRUE(items.ConsumeItem(*stone, 20, hooks));
  EXPECT_EQ(items.player.allItems[0].quantity, 30.0f);
  EXPECT_EQ(items.player.allItems[3].quantity, 9.0f);
  // Asks for 45 with 30 left: the entry stops at 0, the missing 15 is not taken from the second
  // entry, and the call still succeeds. The hook is told the 45 asked for.
  EXPECT_TRUE(items.ConsumeItem(*stone, 45, hooks));
  EXPECT_EQ(items.player.allItems[0].quantity, 0.0f) << "never below zero";
  EXPECT_FALSE(items.ConsumeItem(*items.Find("glass"), 1, hooks)) << "not in the list";
  EXPECT_FALSE(items.ConsumeItem(*stone, 0, hooks));
  EXPECT_FALSE(items.ConsumeItem(*stone, -2, hooks));
  EXPECT_EQ(log, (std::vector<std::string>{"named stone 20", "named stone 45"}));
}

TEST_F(ConsumptionTest, AddingGoesToTheListThePlayerUses) {
  ItemDefinition* glass = items.Find("glass");
  EXPECT_TRUE(items.AddInventoryItem(glass, 2));
  // Glass was cut from the list in SetUp, so the first call makes a new entry with 2 and this one
  // raises it to 5.
  EXPECT_TRUE(items.AddInventoryItem(glass, 3));
  EXPECT_TRUE(items.player.collected.empty());
  EXPECT_EQ(items.player.allItems.back().quantity, 5.0f);
  EXPECT_FALSE(items.AddInventoryItem(nullptr, 1));
  EXPECT_FALSE(items.AddInventoryItem(glass, 0));
  // Leaving build mode switches the target to collected, which was empty until now.
  items.player.buildMode = false;
  EXPECT_TRUE(items.AddInventoryItem(glass, 1));
  EXPECT_EQ(Names(items.player.collected), (std::vector<std::string>{"glass"}));
}

}  // namespace
}  // namespace voxel
