/*
 * Builds the list of items a world offers and changes the player's stock of them. Load empties
 * everything, then registers the definitions from the content folders, then makes an item for each
 * remaining visible voxel type. Register takes ownership of each definition and indexes it by name
 * and by voxel, so the player's entries and both indexes hold plain pointers that are valid until
 * the next Load. Consumption lowers quantities, never below zero, and tells the game through its
 * hooks.
 */
#include "platform/voxel/world_items.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/log.h"

namespace voxel {

void WorldItems::Load(const VoxelCatalogue& voxels, std::string_view worldName,
                      const WorldHooks& hooks) {
  player.allItems.clear();
  player.collected.clear();
  player.selectedItemIndex = -1;
  byName_.clear();
  byVoxel_.clear();
  owned_.clear();

  if (hooks.catalogueLoading) hooks.catalogueLoading();
  if (hooks.itemFolder) {
    const std::string name(worldName);
    // Order decides here, because Register keeps the first definition of a name: a default item
    // wins over one of the same name in a world's folder. An empty world name leaves only the
    // defaults.
    for (const std::string& folder : {std::string(kDefaultItemFolder), "Worlds/" + name, name}) {
      if (folder.empty() || folder == "Worlds/") continue;
      for (std::unique_ptr<ItemDefinition>& item : hooks.itemFolder(folder, voxels))
        Register(std::move(item), hooks);
    }
  }
  for (const VoxelType& type : voxels.Types()) {
    // A type that an item of the folders already places (the Torch item places the torch) is
    // offered once, under that item's name.
    if (type.id == kAir || type.hidden || byVoxel_.count(type.id)) continue;
    auto item = std::make_unique<ItemDefinition>();
    item->name = type.name;
    item->title = type.name;
    item->category = ItemCategory::Voxel;
    // The item points into the catalogue, which must therefore outlive it.
    item->voxelType = &type;
    item->icon = "voxel/" + type.name;
    item->color = {type.color.r, type.color.g, type.color.b, type.color.a};
    item->pickupSound = type.pickupSound;
    Register(std::move(item), hooks);
  }
  if (hooks.catalogueLoaded) hooks.catalogueLoaded();
  if (!player.Items().empty()) player.selectedItemIndex = 0;
}

void WorldItems::Register(std::unique_ptr<ItemDefinition> item, const WorldHooks& hooks) {
  // A duplicate name is dropped silently, and the definition is freed with its pointer.
  if (!item || byName_.count(item->name)) return;
  ItemDefinition* raw = item.get();
  owned_.push_back(std::move(item));
  byName_[raw->name] = raw;
  if (raw->voxelType && !byVoxel_.count(raw->voxelType->id)) byVoxel_[raw->voxelType->id] = raw;
  // A set hook has to add the entry itself; the engine then adds none.
  if (hooks.itemRegistered) {
    hooks.itemRegistered(*raw, player);
  } else {
    player.allItems.push_back({raw, defaultQuantity});
  }
}

ItemDefinition* WorldItems::Find(std::string_view assetName) const {
  auto it = byName_.find(std::string(assetName));
  return it == byName_.end() ? nullptr : it->second;
}

ItemDefinition* WorldItems::ForVoxel(VoxelTypeId type) const {
  auto it = byVoxel_.find(type);
  return it == byVoxel_.end() ? nullptr : it->second;
}

std::optional<InventoryItem> WorldItems::ConsumeSelectedUnit(const WorldHooks& hooks,
                                                             const std::function<void()>& lowered) {
  InventoryItem* entry = player.Selected();
  if (!entry) return std::nullopt;
  // A copy, because the hook may change the list and leave `entry` dangling, and unitConsumed
  // needs the old quantity.
  const InventoryItem before = *entry;
  const bool stockChanged = hooks.unitConsuming ? hooks.unitConsuming(before) : false;
  // The hook may have changed the list; the entry is looked up again by its index.
  if (InventoryItem* again = player.Selected()) {
    again->quantity = std::max(0.0f, again->quantity - 1.0f);
  }
  if (lowered) lowered();
  if (hooks.unitConsumed) hooks.unitConsumed(before, stockChanged);
  return before;
}

bool WorldItems::ConsumeItem(ItemDefinition& item, float amount, const WorldHooks& hooks) {
  // Written as a negation so that NaN, which fails every comparison, is refused too.
  if (!(amount > 0) || !std::isfinite(amount)) {
    engine::Log::Warning("item consumption refused: the amount must be a positive number");
    return false;
  }
  for (InventoryItem& entry : player.Items()) {
    if (entry.item != &item) continue;
    // Asking for more than there is still succeeds: 3 minus 5 leaves 0, and the hook is told 5.
    entry.quantity = std::max(0.0f, entry.quantity - amount);
    if (hooks.namedConsumption) hooks.namedConsumption(item, amount);
    return true;
  }
  return false;
}

bool WorldItems::AddInventoryItem(ItemDefinition* item, float quantity) {
  if (!item || !(quantity > 0) || !std::isfinite(quantity)) return false;
  player.AddInventoryItem(item, quantity);
  return true;
}

bool WorldItems::Select(int index) {
  // -1 is allowed and means nothing is selected.
  if (index < -1 || index >= static_cast<int>(player.Items().size())) return false;
  player.selectedItemIndex = index;
  return true;
}

}  // namespace voxel
