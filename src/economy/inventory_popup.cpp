/*
 * Switches the popup between item categories. A tab press goes through OnCate, which repaints the
 * tabs and then has ShowInventory hide the pooled rows and refill those that match. Rows report a
 * press back through ShowName.
 */
#include "economy/inventory_popup.h"

#include "economy/inventory_item_handle.h"
#include "economy/pooled_rows.h"
#include "platform/voxel/item_definition.h"
#include "platform/voxel/player_items.h"
#include "platform/voxel/world_items.h"

namespace {

// The tab image of a category, in the order of imgCates; -1 outside the four.
int TabOf(int cate) {
  // Category values are not tab positions: OnCateGeneral passes 10, yet its image is the fourth,
  // at 3.
  switch (static_cast<ItemCategory>(cate)) {
    case ItemCategory::Voxel:
      return 0;
    case ItemCategory::Torch:
      return 1;
    case ItemCategory::Model:
      return 2;
    case ItemCategory::General:
      return 3;
  }
  return -1;
}

}  // namespace

void InventoryPopup::OnCate(int cate) {
  int chosen = TabOf(cate);
  // Without both sprites the tabs keep their look, but the category is still listed.
  if (chosen >= 0 && sprList.size() >= 2) {
    for (size_t i = 0; i < imgCates.size(); ++i) {
      if (engine::ImageView* tab = imgCates[i].Get()) {
        tab->sprite = static_cast<int>(i) == chosen ? sprList[0] : sprList[1];
      }
    }
  }
  ShowInventory(cate);
}

void InventoryPopup::ShowInventory(int cate) {
  PooledRows rows(objContentInventory.Get(), itemInventory, "the inventory popup");
  rows.HideAll();
  voxel::PlayerItems* items = voxel::PlayerItems::Current();
  if (!items) return;
  const std::vector<voxel::InventoryItem>& list = items->Items();
  for (size_t i = 0; i < list.size(); ++i) {
    ItemDefinition* definition = list[i].item;
    if (!definition || static_cast<int>(definition->category) != cate) continue;
    // The row gets its place in the whole list, not among the matches, because OnUseItem stores it
    // as the selected index.
    if (auto* row = rows.Show<InventoryItemHandle>(i)) {
      row->LoadUI(definition, list[i].quantity, static_cast<int32_t>(i));
    }
  }
  const voxel::InventoryItem* held = items->Selected();
  ShowName(held ? held->item : nullptr);
}

void InventoryPopup::ShowName(const ItemDefinition* item) {
  if (engine::TextLabel* l = txtName.Get()) l->text = item ? voxel::ShownName(*item) : "";
}
