// The pack an inventory row offers for an item that has run out, by the item's category.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/voxel/item_definition.h"

struct ItemPack {
  int32_t type = 0;    // currency: 0 gold, 1 gems
  int32_t price = 0;   // price of one pack
  int32_t amount = 0;  // items in one pack
};

// The pack of a category; none for a category outside the table (the row keeps its own).
inline std::optional<ItemPack> PackFor(ItemCategory category) {
  switch (category) {
    case ItemCategory::Voxel:
      return ItemPack{0, 500, 100};
    case ItemCategory::Torch:
      return ItemPack{1, 10, 10};
    case ItemCategory::Model:
      return ItemPack{1, 30, 1};
    case ItemCategory::General:
      return ItemPack{1, 20, 1};
  }
  return std::nullopt;
}
