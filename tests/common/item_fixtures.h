// Item definitions for tests that need a few, without a content folder.
#pragma once

#include <memory>
#include <string>

#include "platform/voxel/item_definition.h"

namespace testing_support {

// An item definition with the given title and category, kept alive by the test; its asset
// name is the title unless one is given.
inline std::unique_ptr<ItemDefinition> MakeItem(std::string title, ItemCategory category,
                                                std::string name = "") {
  auto d = std::make_unique<ItemDefinition>();
  d->name = name.empty() ? title : name;
  d->title = std::move(title);
  d->category = category;
  d->icon = "icon_" + d->name;
  return d;
}

}  // namespace testing_support
