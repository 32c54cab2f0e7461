// One item row, in the inventory popup and in the in-world item bar: icon, quantity and
// selection marker; in the popup also the purchase panel of an item that has run out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/tracked.h"
#include "platform/engine/ui/image_view.h"
#include "platform/engine/ui/text_label.h"
#include "platform/voxel/item_definition.h"
#include "platform/voxel/player_items.h"

class InventoryItemHandle : public engine::Component {
 public:
  engine::Ref<engine::Object> objSelect;     // selection marker
  engine::Ref<engine::TextLabel> txtAmount;  // the quantity
  engine::Ref<engine::ImageView> imgIcon;
  int32_t index = 0;                         // position of the item in the player's item list
  engine::Ref<engine::Object> objBuy;        // purchase panel; rows without one never sell
  engine::Ref<engine::TextLabel> txtValue;   // the pack size, "x100"
  engine::Ref<engine::TextLabel> txtPrice;   // the pack price
  int32_t price = 0;                         // price of one pack
  int32_t amount = 0;                        // items in one pack
  ItemDefinition* itemDefinition = nullptr;  // the row's item, owned by the world engine
  voxel::InventoryItem item;                 // the row's own copy of the entry
  int32_t type = 0;                          // currency of the price: 0 gold, 1 gems
  engine::Ref<engine::ImageView> imgReward;  // currency icon next to the price
  std::vector<std::string> sprList;          // [0] the gold icon, [1] the gem icon

  // Fills the row for the list entry at `position`.
  void LoadUI(ItemDefinition* definition, float quantity, int32_t position);
  // A tap on the row: selects its item when there is some left, and tells every row.
  void OnUseItem();
  // The buy button: pays the pack (or opens the shop when the balance falls short), adds it
  // to the inventory and the stock, and refills the row.
  void OnBuy();
  // Moves the selection marker to the row of the selected item.
  void OnShowSelect();

 protected:
  // Rows hear the selection only while they are shown.
  void OnEnabled() override;
  void OnDisabled() override;
};
