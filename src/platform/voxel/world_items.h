// The world's items: every definition the catalogue load registered (owned here, found by
// asset name), the player's items, and consumption with its hook slots.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/voxel/item_definition.h"
#include "platform/voxel/player_items.h"
#include "platform/voxel/voxel_catalogue.h"
#include "platform/voxel/world_hooks.h"

namespace voxel {

// The folder of the engine's default items; the world's own follow (see WorldItems::Load).
constexpr const char* kDefaultItemFolder = "Cubelore/Defaults";

// `title` when it is set and not empty, else the asset name.
inline std::string TitleOrName(const ItemDefinition& item) {
  return item.title && !item.title->empty() ? *item.title : item.name;
}
// The name a player reads: TitleOrName with its first letter capitalised, so the voxel items
// (titled by their lower-case type names) read as the others do. The stock still knows the
// item by its title as it stands.
inline std::string ShownName(const ItemDefinition& item) {
  std::string shown = TitleOrName(item);
  if (!shown.empty() && shown[0] >= 'a' && shown[0] <= 'z') shown[0] = char(shown[0] - 'a' + 'A');
  return shown;
}

class WorldItems {
 public:
  PlayerItems player;
  float defaultQuantity = 50;  // an entry's quantity when no hook seeds it

  // Rebuilds the list of all items and the definitions, in this order: the definitions of
  // "Cubelore/Defaults", of "Worlds/<world>", of "<world>", then one Voxel item for each type
  // that is not hidden and that no definition of the folders places. A definition whose asset
  // name is taken is skipped. Hooks: as
  // WorldHooks says. The collected items are dropped (their definitions go) and the first
  // entry is selected.
  void Load(const VoxelCatalogue& voxels, std::string_view worldName, const WorldHooks& hooks);

  ItemDefinition* Find(std::string_view assetName) const;
  // The first item that places the type (a folder's, else the Voxel item made for it), or
  // nullptr.
  ItemDefinition* ForVoxel(VoxelTypeId type) const;
  const std::vector<std::unique_ptr<ItemDefinition>>& Definitions() const { return owned_; }

  // One unit of the selected entry: none (and no hook) without a valid selection; otherwise
  // the entry as it was before. Quantities never drop below 0; an entry at 0 stays listed.
  // `lowered` runs between the engine's step and the unitConsumed hook (the engine's display).
  std::optional<InventoryItem> ConsumeSelectedUnit(const WorldHooks& hooks,
                                                   const std::function<void()>& lowered = {});
  // `amount` (> 0) of the first entry holding `item`; false (and no hook) when none does.
  bool ConsumeItem(ItemDefinition& item, float amount, const WorldHooks& hooks);
  // Adds to the player's items; false for a null item or an amount that is not positive.
  bool AddInventoryItem(ItemDefinition* item, float quantity);
  // Selects the entry at `index` (-1: none); false when the index is outside the list.
  bool Select(int index);

 private:
  void Register(std::unique_ptr<ItemDefinition> item, const WorldHooks& hooks);

  std::vector<std::unique_ptr<ItemDefinition>> owned_;
  std::unordered_map<std::string, ItemDefinition*> byName_;
  std::unordered_map<VoxelTypeId, ItemDefinition*> byVoxel_;
};

}  // namespace voxel
