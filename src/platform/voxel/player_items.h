// The player's items as the world engine keeps them: an ordered list of entries (item
// definition, quantity) and the selected entry. In build mode the list is the engine's list of
// all items (filled by the catalogue load); otherwise it is what the player has collected.
#pragma once

#include <vector>

#include "platform/voxel/item_definition.h"

namespace voxel {

struct InventoryItem {
  ItemDefinition* item = nullptr;
  float quantity = 0;
};

class PlayerItems {
 public:
  // The items of the current runtime's running world (its world services' items), or nullptr
  // when no world runs.
  static PlayerItems* Current();

  bool buildMode = false;                // a world setting: placing voxels and torches is free
  std::vector<InventoryItem> allItems;   // every item of the catalogue
  std::vector<InventoryItem> collected;  // what the player has picked up
  int selectedItemIndex = -1;

  // The player item list: all items in build mode, else the collected ones.
  std::vector<InventoryItem>& Items() { return buildMode ? allItems : collected; }
  const std::vector<InventoryItem>& Items() const { return buildMode ? allItems : collected; }
  // Adds to the entry holding the definition, or appends a new entry.
  void AddInventoryItem(ItemDefinition* item, float quantity);
  // The selected entry, or nullptr when the index is outside the list.
  InventoryItem* Selected();
  const InventoryItem* Selected() const;
};

}  // namespace voxel
