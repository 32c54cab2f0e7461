// The item catalogue files: content/items/<folder>.json, one file per folder that the world
// loads ("Cubelore/Defaults", "Worlds/<world>", "<world>"), each {"items": [ ... ]}. An item:
//   {"name": "Watchtower",             asset name, unique in the file (required)
//    "title": "Watchtower",            display title and stock identity
//    "category": "Model",              Voxel, Torch, Model or General (default Voxel)
//    "voxel": "torch",                 voxel type it places (required for Voxel items)
//    "icon": "...", "color": "#RRGGBB[AA]", "canBePicked": true, "pickupSound": "...",
//    "lightIntensity": 0..255, "model": "...", "buildDuration": seconds >= 0,
//    "itemTemplate": "Items/Grenade", "iconTemplate": "...", "useSound": "...",
//    "pickMode": "PickOnApproach" | "PickOnClick",
//    "properties": [{"name": "hitDamage", "value": "40"}, ...]}   values are text (or numbers)
// Unknown members are refused, so a misspelt field does not pass silently.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/voxel/item_definition.h"

namespace engine {
class Content;
}
namespace voxel {
class VoxelCatalogue;
}

// The definitions of one folder, in file order. A folder without a file holds none. Bad
// content yields none: the error, naming the file and the item, is logged and put in *error.
// `voxels` resolves "voxel" names; without it an item that names a voxel is refused. Every bad
// item is named: the first error in *error, all of them added to *errors.
std::vector<std::unique_ptr<ItemDefinition>> LoadItemFolder(
    engine::Content& content, std::string_view folder,
    const voxel::VoxelCatalogue* voxels = nullptr, std::string* error = nullptr,
    std::vector<std::string>* errors = nullptr);

// An item of a file with its position there.
struct PlacedItem {
  size_t position = 0;
  std::unique_ptr<ItemDefinition> item;
};
// What LoadItemFolder refuses, read on: every item that reads soundly, and each error of the
// others added to `errors` (a checker's reading).
std::vector<PlacedItem> ReadItemFolder(engine::Content& content, std::string_view folder,
                                       const voxel::VoxelCatalogue* voxels,
                                       std::vector<std::string>& errors);
