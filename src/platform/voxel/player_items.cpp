#include "platform/voxel/player_items.h"

namespace voxel {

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
  auto& list = Items();
  if (selectedItemIndex < 0 || static_cast<size_t>(selectedItemIndex) >= list.size()) {
    return nullptr;
  }
  return &list[static_cast<size_t>(selectedItemIndex)];
}

}  // namespace voxel
