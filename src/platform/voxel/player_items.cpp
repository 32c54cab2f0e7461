/*
 * Finds the running world's items, merges added quantities into entries and looks up the selected
 * one, working through Items() so that build mode decides which list is used.
 */
#include "platform/voxel/player_items.h"

#include <utility>

#include "platform/voxel/world_services.h"

namespace voxel {

PlayerItems* PlayerItems::Current() {
  const WorldServices* services = WorldServices::OfCurrent();
  return services ? services->items : nullptr;
}

void PlayerItems::AddInventoryItem(ItemDefinition* item, float quantity) {
  if (!item) return;
  for (InventoryItem& e : Items()) {
    if (e.item == item) {
      e.quantity += quantity;
      return;
    }
  }
  Items().push_back({item, quantity});
}

InventoryItem* PlayerItems::Selected() {
  return const_cast<InventoryItem*>(std::as_const(*this).Selected());
}

const InventoryItem* PlayerItems::Selected() const {
  const auto& list = Items();
  // The sign is tested first: -1, the initial index, means nothing is selected.
  if (selectedItemIndex < 0 || static_cast<size_t>(selectedItemIndex) >= list.size()) {
    return nullptr;
  }
  return &list[static_cast<size_t>(selectedItemIndex)];
}

}  // namespace voxel
