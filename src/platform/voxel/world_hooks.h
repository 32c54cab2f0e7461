// The moments of the world engine's flows at which the game hangs its own code. The game fills
// the slots once (they are process-wide, like the flows they belong to); an empty slot is
// skipped and the engine goes on as if it were not there.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/voxel/item_definition.h"
#include "platform/voxel/player_items.h"
#include "platform/voxel/voxel_removal.h"

namespace voxel {

class VoxelCatalogue;

using ItemList = std::vector<std::unique_ptr<ItemDefinition>>;

struct WorldHooks {
  // Build action with a Model item: runs when the preview opens and again when the model has
  // been placed (after its unit was consumed).
  std::function<void(ItemDefinition& item)> modelBuild;
  // A timed model build has placed its last voxel.
  std::function<void(ItemDefinition& item, VoxelPos anchor)> modelBuildFinished;
  // The removal routine has removed a voxel: its last step, once per voxel.
  std::function<void(const RemovedVoxel&)> voxelRemoved;

  // One unit of the selected entry is about to be consumed (the entry as it is now). Returns
  // true when the game's own stock changed; that answer is handed to unitConsumed.
  std::function<bool(const InventoryItem& entry)> unitConsuming;
  // The engine has lowered the entry's quantity; `entry` is as it was before.
  std::function<void(const InventoryItem& entry, bool stockChanged)> unitConsumed;
  // `amount` of `item` was consumed by the named consumption.
  std::function<void(ItemDefinition& item, float amount)> namedConsumption;

  // Catalogue load at world start, in this order: catalogueLoading; the definitions of each
  // folder from itemFolder, each registered through itemRegistered; catalogueLoaded.
  std::function<void()> catalogueLoading;
  // The definitions kept in a content folder ("Cubelore/Defaults", "Worlds/<name>", ...).
  std::function<ItemList(std::string_view folder, const VoxelCatalogue& voxels)> itemFolder;
  // Gives a newly registered definition its entry in items.allItems (with its starting
  // quantity). Empty: the engine appends the entry with the world's default quantity.
  std::function<void(ItemDefinition& item, PlayerItems& items)> itemRegistered;
  std::function<void()> catalogueLoaded;

  // A saved world starts loading: nothing has been read yet.
  std::function<void(bool firstLoad, std::string_view saveFileName)> saveLoading;
  // The start-up wait has ended and the engine has done its own steps.
  std::function<void()> worldReady;
};

}  // namespace voxel
