/*
 * Each refresh shows the bar's root, hides the slots already there and then shows one for each
 * item still in stock. Hiding comes before the PlayerItems check, so without a current player the
 * bar is left empty.
 */
#include "economy/item_bar.h"

#include "economy/inventory_item_handle.h"
#include "economy/pooled_rows.h"
#include "platform/voxel/player_items.h"

void ItemBar::LoadInventory() {
  if (engine::Object* root = objUI.Get()) root->SetActive(true);
  PooledRows slots(objContentInventory.Get(), itemInventory, "the item bar");
  slots.HideAll();
  voxel::PlayerItems* items = voxel::PlayerItems::Current();
  if (!items) return;
  const std::vector<voxel::InventoryItem>& list = items->Items();
  for (size_t i = 0; i < list.size(); ++i) {
    if (!list[i].item || list[i].quantity <= 0) continue;
    if (auto* slot = slots.Show<InventoryItemHandle>(i)) {
      slot->LoadUI(list[i].item, list[i].quantity, static_cast<int32_t>(i));
    }
  }
}
