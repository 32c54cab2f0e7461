/*
 * Checks how the inventory popup, the item bar and the purchase of packs work together over one
 * player list. The fixture fills that list and the stored stock under the same titles, so a
 * purchase can be followed from the balance through the list and the stock to the rows shown. Rows
 * are told apart by their position in the items list, not by their place among the children,
 * because a container appends, reuses and hides rows as it is refilled. Popup rows and bar slots
 * share the selected index and hear of its changes through the same event.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "economy/config.h"
#include "economy/inventory_item_handle.h"
#include "economy/inventory_popup.h"
#include "economy/item_bar.h"
#include "economy/item_pack.h"
#include "economy/shop_popup.h"
#include "economy_fixture.h"

namespace {

using economy_test::MakeItem;

// Type 0 is paid in gold and type 1 in gems, so a voxel pack is 100 pieces for 500 gold and a
// torch pack 10 pieces for 10 gems.
TEST(ItemPack, TheTableByCategory) {
  struct Case {
    ItemCategory category;
    int type, price, amount;
  } cases[] = {{ItemCategory::Voxel, 0, 500, 100},
               {ItemCategory::Torch, 1, 10, 10},
               {ItemCategory::Model, 1, 30, 1},
               {ItemCategory::General, 1, 20, 1}};
  for (const Case& c : cases) {
    std::optional<ItemPack> pack = PackFor(c.category);
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->type, c.type);
    EXPECT_EQ(pack->price, c.price);
    EXPECT_EQ(pack->amount, c.amount);
  }
  // A category outside the table yields no pack rather than a default one; rows rely on this to
  // keep the offer they had.
  EXPECT_FALSE(PackFor(static_cast<ItemCategory>(3)));
}

// The world with the HUD's item bar and a player list of: stone 0, torch 0, hut 0, sand 12,
// grenade 3, tower 2 (positions 0 to 5), stocked under the same titles.
class Inventory : public economy_test::EconomyFixture {
 protected:
  void SetUp() override {
    // The base comes first: it registers the component types and builds the runtime that OpenWorld
    // loads the scene into.
    EconomyFixture::SetUp();
    // The bar starts inactive and without slots, so a test that needs bar rows has to call
    // LoadInventory first.
    OpenWorld(R"({"name": "Hud", "components": [{"type": "UiRoot"},
        {"type": "TestHud", "itemBar": "#Hud"},
        {"type": "ItemBar", "objUI": "#Hud/Bar", "objContentInventory": "#Hud/Bar/Slots",
         "itemInventory": "@Rows/ItemBarSlot"}],
      "children": [{"name": "Bar", "active": false, "children": [{"name": "Slots"}]}]})");
    hud = Find("Hud")->Get<economy_test::TestHud>();
    slots = Find("Hud/Bar/Slots");
    // The order of these calls fixes the positions 0 to 5 that the tests use as plain numbers; a
    // new item belongs at the end.
    Add("Stone", ItemCategory::Voxel, 0);
    Add("Torch", ItemCategory::Torch, 0);
    Add("Hut", ItemCategory::Model, 0);
    Add("Sand", ItemCategory::Voxel, 12);
    Add("Grenade", ItemCategory::General, 3);
    Add("Tower", ItemCategory::Model, 2);
    // In build mode the bar lists allItems; outside it the bar follows the collected list instead.
    items_.buildMode = true;
    // Writes the stock to the preferences, so the tests can compare the stored text before and
    // after a purchase.
    DataManager::Instance()->StoreStock();
  }
  // The list entry holds a plain pointer, while defs owns the definition. Because defs stores
  // unique_ptrs, its growth does not move definitions already added. The stock counts whole
  // pieces, so the cast drops a fraction.
  void Add(const std::string& title, ItemCategory category, float quantity) {
    defs.push_back(MakeItem(title, category));
    items_.allItems.push_back({defs.back().get(), quantity});
    DataManager::Instance()->ItemDict.Set(title, static_cast<int32_t>(quantity));
  }
  // Null while the popup is not open; Shown and RowFor accept that and find no rows.
  engine::Object* Content() { return Find("InventoryPopup/Panel/Content", true); }
  // The shown rows of a container as "index:quantity", in child order.
  static std::vector<std::string> Shown(engine::Object* container) {
    // Hidden children are skipped, so a reused container reads the same as a fresh one. The
    // children shown must be item rows, as the handle is used unchecked.
    std::vector<std::string> out;
    for (size_t i = 0; container && i < container->ChildCount(); ++i) {
      engine::Object* row = container->Child(i);
      if (!row->IsActive()) continue;
      auto* h = row->Get<InventoryItemHandle>();
      out.push_back(std::to_string(h->index) + ":" + h->txtAmount->text);
    }
    return out;
  }
  // Finds a row by the list position it shows, since its child position can differ: sand at 3 may
  // sit in child 1. A row hidden by a change of tab is not found, so the right tab has to be open
  // first.
  InventoryItemHandle* RowFor(engine::Object* container, int index) {
    for (size_t i = 0; container && i < container->ChildCount(); ++i) {
      auto* h = container->Child(i)->Get<InventoryItemHandle>();
      if (container->Child(i)->IsActive() && h->index == index) return h;
    }
    return nullptr;
  }
  // "none" keeps a title missing from the stock apart from one with 0 pieces.
  std::string StockOf(const std::string& title) {
    const int32_t* n = DataManager::Instance()->ItemDict.Find(title);
    return n ? std::to_string(*n) : "none";
  }

  // Must outlive the runtime, whose rows show these items; TearDown drops the runtime before this
  // member is destroyed.
  std::vector<std::unique_ptr<ItemDefinition>> defs;
  // Both pointers belong to the loaded scene, so a test that calls Restart has to open the world
  // and look them up again.
  economy_test::TestHud* hud = nullptr;
  engine::Object* slots = nullptr;
};

TEST_F(Inventory, OpensOnTheVoxelTabWithRowsAtTheItemsListPositions) {
  InventoryPopup::Show();
  InventoryPopup* popup = InventoryPopup::Instance.Get();
  ASSERT_TRUE(popup);
  std::vector<std::string> tabs;
  for (auto& img : popup->imgCates)
    tabs.push_back(img->sprite);
  EXPECT_EQ(tabs, (std::vector<std::string>{"button", "outline", "outline", "outline"}));
  // Stone at 0 appends child 0; sand at 3 finds no child 3 and appends child 1.
  EXPECT_EQ(Shown(Content()), (std::vector<std::string>{"0:0", "3:12"}));

  // Hut at 2 finds only children 0 and 1 and appends child 2; tower at 5 then finds no child 5 and
  // appends child 3.
  popup->OnCateModel();
  tabs.clear();
  for (auto& img : popup->imgCates)
    tabs.push_back(img->sprite);
  EXPECT_EQ(tabs, (std::vector<std::string>{"outline", "outline", "button", "outline"}));
  EXPECT_EQ(Shown(Content()), (std::vector<std::string>{"2:0", "5:2"}));
  EXPECT_EQ(Content()->ChildCount(), 4u);  // hut and tower appended children 2 and 3

  popup->OnCateVoxel();  // sand now reuses child 3, the row at its own position
  EXPECT_EQ(Shown(Content()), (std::vector<std::string>{"0:0", "3:12"}));
  EXPECT_EQ(Content()->Child(3)->Get<InventoryItemHandle>()->index, 3);
  // Child 1 showed sand on the first pass and is left over now that sand sits in child 3, so it
  // must be hidden or sand would be listed twice.
  EXPECT_FALSE(Content()->Child(1)->IsActive());

  popup->OnCate(7);  // not a category: tabs stay, nothing listed
  EXPECT_EQ(popup->imgCates[0]->sprite, "button");
  EXPECT_TRUE(Shown(Content()).empty());
  EXPECT_EQ(Content()->ChildCount(), 4u);  // rows are never destroyed
}

TEST_F(Inventory, ARowOffersThePackOfItsCategoryAndKeepsItsOwnOutsideTheTable) {
  InventoryPopup::Show();
  InventoryPopup::Instance->OnCateTorch();
  InventoryItemHandle* row = RowFor(Content(), 1);
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->objBuy->IsActive());
  EXPECT_EQ(row->txtValue->text, "x10");
  EXPECT_EQ(row->txtPrice->text, "10");
  EXPECT_EQ(row->imgReward->sprite, "gem");

  // The same row, refilled for a voxel at 0, offers gold.
  row->LoadUI(defs[0].get(), 0, 1);
  EXPECT_EQ(row->txtValue->text, "x100");
  EXPECT_EQ(row->txtPrice->text, "500");
  EXPECT_EQ(row->imgReward->sprite, "coin");

  // With no pack for category 5 the row keeps the offer of its last refill, here the voxel pack
  // from just above, so the order of these two refills matters.
  ItemDefinition odd = *defs[0];
  odd.category = static_cast<ItemCategory>(5);
  row->LoadUI(&odd, 0, 1);
  EXPECT_EQ(row->type, 0);
  EXPECT_EQ(row->price, 500);
  EXPECT_EQ(row->txtValue->text, "x100");

  // Quantities may be fractional, and 2.5 is shown as such; whatever is left removes the offer and
  // clears its text.
  row->LoadUI(defs[3].get(), 2.5f, 3);  // some left: no offer
  EXPECT_FALSE(row->objBuy->IsActive());
  EXPECT_EQ(row->txtValue->text, "");
  EXPECT_EQ(row->txtAmount->text, "2.5");
  EXPECT_EQ(row->imgIcon->sprite, "icon_Sand");
}

TEST_F(Inventory, AnExactBalanceBuysTheVoxelPackIntoInventoryStockAndBar) {
  SetBalances(500, 7);
  InventoryPopup::Show();
  InventoryItemHandle* row = RowFor(Content(), 0);
  ASSERT_TRUE(row);
  // Goes through the pointer path instead of calling OnBuy, so the button's wiring is checked too.
  // Sand still has pieces and shows no offer, which leaves stone's button.
  ASSERT_TRUE(Click("InventoryPopup/Panel/Content/InventoryItem/Buy/BtnBuy"));
  EXPECT_EQ(Money::gold(), 0);
  EXPECT_EQ(prefs_->GetInt("gold"), 0);
  EXPECT_EQ(Money::gem(), 7);
  EXPECT_EQ(items_.allItems[0].quantity, 100);
  EXPECT_EQ(StockOf("Stone"), "100");
  // rfind with position 0 can match only at the start, so this asks whether the stored text begins
  // with the new stone count.
  EXPECT_EQ(Stored(Config::KEY_ITEMS).rfind(R"({"Stone":100,"Torch":0,)", 0), 0u);
  EXPECT_EQ(row->txtAmount->text, "100");
  EXPECT_FALSE(row->objBuy->IsActive());
  EXPECT_EQ(hud->refreshes, 1);
  // Torch and hut have none left and get no slot; stone enters the bar with its 100 pieces.
  EXPECT_EQ(Shown(slots), (std::vector<std::string>{"0:100", "3:12", "4:3", "5:2"}));
}

// The price and the stock commit together: with two commits a kill or a full disk between them
// took the price and kept the items from the stock for good.
class InventoryOnDisk : public Inventory {
 protected:
  void SetUp() override {
    // The base reads this flag when it opens the store, so it has to be set before
    // Inventory::SetUp runs. The file is needed because the failing trigger comes from a second
    // connection, which cannot reach an in-memory store.
    storeOnDisk_ = true;
    Inventory::SetUp();
  }
};

// Only the write of the stock is made to fail. The gold and gem writes could succeed by
// themselves, so their unchanged values show that they were undone together with it.
TEST_F(InventoryOnDisk, APurchaseTheStoreRefusesTakesNothingAndGivesNothing) {
  SetBalances(500, 30);
  InventoryPopup::Show();
  const std::string stock = Stored(Config::KEY_ITEMS);
  FailWritesOf(Config::KEY_ITEMS);
  RowFor(Content(), 0)->OnBuy();  // 500 gold
  InventoryPopup::Instance->OnCateModel();
  RowFor(Content(), 2)->OnBuy();  // 30 gems
  EXPECT_EQ(prefs_->GetInt("gold"), 500);
  EXPECT_EQ(prefs_->GetInt("gem"), 30);
  EXPECT_EQ(Money::gold(), 500);
  EXPECT_EQ(Money::gem(), 30);
  EXPECT_EQ(Stored(Config::KEY_ITEMS), stock);
  EXPECT_EQ(items_.allItems[0].quantity, 0);
  EXPECT_EQ(items_.allItems[2].quantity, 0);
  EXPECT_EQ(StockOf("Stone"), "0");
  EXPECT_EQ(hud->refreshes, 0);

  // The refused purchase leaves nothing behind that blocks a retry: the same row now sells the hut
  // for the 30 gems still there.
  RestoreWrites();
  RowFor(Content(), 2)->OnBuy();
  EXPECT_EQ(prefs_->GetInt("gem"), 0);
  EXPECT_EQ(StockOf("Hut"), "1");
  EXPECT_NE(Stored(Config::KEY_ITEMS).find(R"("Hut":1)"), std::string::npos);
  EXPECT_EQ(items_.allItems[2].quantity, 1);
}

TEST_F(Inventory, AModelPackCostsThirtyGems) {
  // No gold and exactly 30 gems: the purchase must not ask for gold, and a balance equal to the
  // price is enough.
  SetBalances(0, 30);
  InventoryPopup::Show();
  InventoryPopup::Instance->OnCateModel();
  InventoryItemHandle* row = RowFor(Content(), 2);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->txtValue->text, "x1");
  EXPECT_EQ(row->txtPrice->text, "30");
  row->OnBuy();
  EXPECT_EQ(Money::gem(), 0);
  EXPECT_EQ(prefs_->GetInt("gem"), 0);
  EXPECT_EQ(items_.allItems[2].quantity, 1);
  EXPECT_EQ(StockOf("Hut"), "1");
  EXPECT_EQ(row->txtAmount->text, "1");
}

TEST_F(Inventory, AShortfallOpensTheShopAndChangesNothing) {
  // One short of each price: 499 of 500 gold and 29 of 30 gems.
  SetBalances(499, 29);
  InventoryPopup::Show();
  const std::string stock = Stored(Config::KEY_ITEMS);
  RowFor(Content(), 0)->OnBuy();  // 500 gold
  EXPECT_TRUE(ShopPopup::Instance.Get());
  // The first shop has to go, or the next check would find it still open and pass even if the gem
  // purchase opened none.
  ShopPopup::Dissmiss();
  InventoryPopup::Instance->OnCateModel();
  RowFor(Content(), 2)->OnBuy();  // 30 gems
  EXPECT_TRUE(ShopPopup::Instance.Get());
  EXPECT_EQ(Money::gold(), 499);
  EXPECT_EQ(Money::gem(), 29);
  EXPECT_EQ(prefs_->GetInt("gold"), 499);
  EXPECT_EQ(prefs_->GetInt("gem"), 29);
  EXPECT_EQ(items_.allItems[0].quantity, 0);
  EXPECT_EQ(items_.allItems[2].quantity, 0);
  EXPECT_EQ(Stored(Config::KEY_ITEMS), stock);
  EXPECT_EQ(hud->refreshes, 0);
}

TEST_F(Inventory, AnItemOutsideTheStockIsBoughtWithoutTouchingIt) {
  // Stone stays in the player list but has no stock entry now. The purchase still takes the gold
  // and adds 100 pieces, yet must not create an entry for it.
  DataManager::Instance()->ItemDict.Clear();
  DataManager::Instance()->ItemDict.Set("Sand", 12);
  DataManager::Instance()->StoreStock();
  SetBalances(500, 0);
  InventoryPopup::Show();
  RowFor(Content(), 0)->OnBuy();
  EXPECT_EQ(items_.allItems[0].quantity, 100);
  EXPECT_EQ(Money::gold(), 0);
  EXPECT_EQ(Stored(Config::KEY_ITEMS), R"({"Sand":12})");
  EXPECT_EQ(hud->refreshes, 0);  // the bar is not rebuilt
}

TEST_F(Inventory, TappingARowWithItemsMovesEveryMarkerAndAnEmptyOneSelectsNothing) {
  // Fills the bar so that it has markers to move, and counts as the first refresh; the counts
  // below include it.
  hud->LoadInventory();
  InventoryPopup::Show();
  items_.selectedItemIndex = 4;
  RowFor(Content(), 0)->OnUseItem();  // stone: none left
  EXPECT_EQ(items_.selectedItemIndex, 4);
  EXPECT_EQ(hud->refreshes, 1);

  RowFor(Content(), 3)->OnUseItem();  // sand
  EXPECT_EQ(items_.selectedItemIndex, 3);
  EXPECT_EQ(hud->refreshes, 2);
  EXPECT_TRUE(RowFor(Content(), 3)->objSelect->IsActive());
  EXPECT_FALSE(RowFor(Content(), 0)->objSelect->IsActive());
  for (int index : {3, 4, 5}) {
    EXPECT_EQ(RowFor(slots, index)->objSelect->IsActive(), index == 3) << index;
  }

  RowFor(slots, 5)->OnUseItem();  // a slot of the bar does the same
  EXPECT_EQ(items_.selectedItemIndex, 5);
  EXPECT_FALSE(RowFor(Content(), 3)->objSelect->IsActive());
  EXPECT_TRUE(RowFor(slots, 5)->objSelect->IsActive());
}

// The popup names the item held when it opens and after each tab, and the row last pressed,
// held or sold out, capitalised as the player reads names.
TEST_F(Inventory, ThePopupNamesTheHeldItemAndThePressedRow) {
  // The lower-case title makes the capitalising visible: the definition says "sand" and the popup
  // "Sand".
  defs[3]->title = "sand";
  items_.selectedItemIndex = 3;
  InventoryPopup::Show();
  engine::TextLabel* name = InventoryPopup::Instance->txtName.Get();
  ASSERT_TRUE(name);
  EXPECT_EQ(name->text, "Sand");
  RowFor(Content(), 0)->OnUseItem();  // stone: none left, not taken, but named
  EXPECT_EQ(name->text, "Stone");
  EXPECT_EQ(items_.selectedItemIndex, 3);
  // A change of tab names the item at the selected index again, even though the model tab does not
  // list sand.
  InventoryPopup::Instance->OnCateModel();
  EXPECT_EQ(name->text, "Sand") << "back to the item held";
  RowFor(Content(), 5)->OnUseItem();
  EXPECT_EQ(name->text, "Tower");
  hud->LoadInventory();
  RowFor(slots, 4)->OnUseItem();  // the bar's slot selects, and the popup names what it holds
  InventoryPopup::Instance->OnCateGeneral();
  EXPECT_EQ(name->text, "Grenade");
  // With -1 nothing is held, so the name is cleared instead of keeping "Grenade".
  items_.selectedItemIndex = -1;
  InventoryPopup::Instance->OnCateVoxel();
  EXPECT_EQ(name->text, "");
}

TEST_F(Inventory, HiddenRowsHearNoSelection) {
  InventoryPopup::Show();
  InventoryItemHandle* stone = RowFor(Content(), 0);
  size_t listening = voxel::WorldUi::OnSelect.Count();
  InventoryPopup::Instance->OnCateGeneral();  // stone's row is hidden now
  EXPECT_FALSE(stone->Owner().IsActive());
  // Stone's and sand's rows stop listening when they are hidden, and grenade, at 4 with only two
  // children there, appends a new row that listens: two fewer and one more.
  EXPECT_EQ(voxel::WorldUi::OnSelect.Count(), listening - 1);
  items_.selectedItemIndex = 0;
  // Stone is the selected item here, so its row would show the marker if it still listened. The
  // row can be read while hidden because rows are never destroyed.
  hud->UpdateSelect();
  EXPECT_FALSE(stone->objSelect->IsActive());
}

TEST_F(Inventory, BarSlotsSellNothing) {
  // Enough for a voxel pack in either currency, so a sale could not fail for want of money.
  SetBalances(1000, 1000);
  hud->LoadInventory();
  InventoryItemHandle* slot = RowFor(slots, 3);
  ASSERT_TRUE(slot);
  EXPECT_FALSE(slot->objBuy);
  slot->OnBuy();
  EXPECT_EQ(Money::gold(), 1000);
  EXPECT_EQ(items_.allItems[3].quantity, 12);
}

class ItemBarSlots : public Inventory {};

TEST_F(ItemBarSlots, GrowUntilEveryShownIndexHasItsChildAndAreNeverRemoved) {
  // The list points into defs, so the two are cleared together, with no load of the bar in
  // between.
  defs.clear();
  items_.allItems.clear();
  Add("A", ItemCategory::Voxel, 0);
  Add("B", ItemCategory::Voxel, 5);
  EXPECT_FALSE(Find("Hud/Bar")->IsActive());
  // B is at position 1 but no child exists, so the first load appends child 0 for it. The second
  // load still finds no child 1, appends it and hides child 0; from the third on child 1 is
  // reused.
  hud->LoadInventory();
  EXPECT_TRUE(Find("Hud/Bar")->IsActive());
  EXPECT_EQ(slots->ChildCount(), 1u);
  EXPECT_EQ(Shown(slots), (std::vector<std::string>{"1:5"}));
  hud->LoadInventory();
  EXPECT_EQ(slots->ChildCount(), 2u);
  EXPECT_FALSE(slots->Child(0)->IsActive());
  EXPECT_EQ(slots->Child(1)->Get<InventoryItemHandle>()->index, 1);
  hud->LoadInventory();
  EXPECT_EQ(slots->ChildCount(), 2u);
  EXPECT_EQ(Shown(slots), (std::vector<std::string>{"1:5"}));

  // An empty bar keeps its panel shown and its children in place; only the rows are hidden.
  items_.allItems[1].quantity = 0;  // everything used up
  hud->LoadInventory();
  EXPECT_TRUE(Find("Hud/Bar")->IsActive());
  EXPECT_TRUE(Shown(slots).empty());
  EXPECT_EQ(slots->ChildCount(), 2u);
  items_.allItems.clear();
  hud->LoadInventory();
  EXPECT_TRUE(Shown(slots).empty());
}

TEST_F(ItemBarSlots, ShowAWindowThatMovesOnlyAsFarAsTheSelectionNeeds) {
  defs.clear();
  items_.allItems.clear();
  for (const char* name : {"A", "B", "C", "D", "E", "F", "G"})
    Add(name, ItemCategory::Voxel, 1);
  items_.allItems[1].quantity = 0;  // B: not in the bar, so slots hold 0, 2, 3, ...
  ItemBar* bar = Find("Hud")->Get<ItemBar>();
  bar->slotCount = 3;
  auto slotsNow = [&] {
    std::vector<int> out;
    // Asks for one slot more than the bar has, so the last answer shows that a place past the end
    // gives -1.
    for (int k = 0; k < 4; ++k)
      out.push_back(bar->ItemInSlot(k));
    return out;
  };
  // Each step starts from the window the step before left, so their order matters. The bar lists
  // 0, 2, 3, 4, 5, 6. Selecting 5 takes the window of three from 0, 2, 3 to 3, 4, 5, with 5 at its
  // end; selecting 2 then moves it back until 2 is at its start.
  struct Step {
    int select;
    std::vector<std::string> shown;
    std::vector<int> inSlots;
  } steps[] = {
      {0, {"0:1", "2:1", "3:1"}, {0, 2, 3, -1}},
      {3, {"0:1", "2:1", "3:1"}, {0, 2, 3, -1}},  // inside: the window stays
      {5, {"3:1", "4:1", "5:1"}, {3, 4, 5, -1}},  // past its end: moved just far enough
      {4, {"3:1", "4:1", "5:1"}, {3, 4, 5, -1}},
      {2, {"2:1", "3:1", "4:1"}, {2, 3, 4, -1}},  // before its start
      {6, {"4:1", "5:1", "6:1"}, {4, 5, 6, -1}},
  };
  for (const Step& s : steps) {
    items_.selectedItemIndex = s.select;
    hud->LoadInventory();
    EXPECT_EQ(Shown(slots), s.shown) << "selected " << s.select;
    EXPECT_EQ(slotsNow(), s.inSlots) << "selected " << s.select;
    EXPECT_TRUE(RowFor(slots, s.select)->objSelect->IsActive()) << "selected " << s.select;
  }
  EXPECT_EQ(bar->ItemInSlot(-1), -1);
  // Fewer items than slots: all show, from the first.
  for (size_t i = 2; i < items_.allItems.size(); ++i)
    items_.allItems[i].quantity = 0;
  // Item 6 is still selected but used up, so it no longer holds the window, which returns to the
  // one item left.
  hud->LoadInventory();
  EXPECT_EQ(Shown(slots), (std::vector<std::string>{"0:1"}));
  EXPECT_EQ(slotsNow(), (std::vector<int>{0, -1, -1, -1}));
}

TEST_F(ItemBarSlots, FollowThePlayersOwnListOutsideBuildMode) {
  items_.buildMode = false;
  // Grenade stands at 4 with 3 pieces in allItems, so "0:1" can only come from the collected list,
  // whose own positions the slots then carry.
  items_.collected.push_back({defs[4].get(), 1});
  hud->LoadInventory();
  EXPECT_EQ(Shown(slots), (std::vector<std::string>{"0:1"}));
}

}  // namespace
