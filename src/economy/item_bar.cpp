/*
 * Refills the bar's slots from the player's list, then narrows them to a window around the
 * selection. LoadInventory shows a slot for every item with some left and records it in listed_;
 * ShowWindow hides those outside the window and fills window_, which ItemInSlot reads until the
 * next refresh.
 */
#include "economy/item_bar.h"

#include <algorithm>

#include "economy/inventory_item_handle.h"
#include "economy/pooled_rows.h"
#include "platform/voxel/player_items.h"

void ItemBar::LoadInventory() {
  if (engine::Object* root = objUI.Get()) root->SetActive(true);
  PooledRows slots(objContentInventory.Get(), itemInventory, "the item bar");
  slots.HideAll();
  listed_.clear();
  window_.clear();
  voxel::PlayerItems* items = voxel::PlayerItems::Current();
  if (!items) return;
  const std::vector<voxel::InventoryItem>& list = items->Items();
  for (size_t i = 0; i < list.size(); ++i) {
    if (!list[i].item || list[i].quantity <= 0) continue;
    if (auto* slot = slots.Show<InventoryItemHandle>(i)) {
      slot->LoadUI(list[i].item, list[i].quantity, static_cast<int32_t>(i));
      listed_.push_back({static_cast<int32_t>(i), &slot->Owner()});
    }
  }
  ShowWindow();
}

void ItemBar::ShowWindow() {
  const size_t n = listed_.size(), count = static_cast<size_t>(std::max(slotCount, 1));
  if (n <= count) {
    first_ = 0;
  } else {
    // The list may have shrunk since the last refresh, so the window is first pulled back to end
    // within it.
    first_ = std::min(first_, n - count);
    const voxel::PlayerItems* items = voxel::PlayerItems::Current();
    const int32_t selected = items ? items->selectedItemIndex : -1;
    auto at = std::find_if(listed_.begin(), listed_.end(),
                           [&](const Listed& l) { return l.index == selected; });
    if (at != listed_.end()) {
      const size_t k = static_cast<size_t>(at - listed_.begin());
      if (k < first_) first_ = k;
      // With 12 items, 9 slots and first_ at 0, selecting place 11 gives 11 + 1 - 9 = 3, so places
      // 3 to 11 are shown.
      if (k >= first_ + count) first_ = k + 1 - count;
    }
  }
  for (size_t k = 0; k < n; ++k) {
    if (k >= first_ && k < first_ + count) {
      window_.push_back(listed_[k].index);
    } else {
      listed_[k].slot->SetActive(false);
    }
  }
  for (Listed& l : listed_)
    l.slot = nullptr;  // the objects are the scene's; none is kept past the refresh
}

int ItemBar::ItemInSlot(int slot) const {
  return slot >= 0 && static_cast<size_t>(slot) < window_.size() ? window_[slot] : -1;
}
