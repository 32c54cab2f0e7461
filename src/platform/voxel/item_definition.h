// An item the player carries in the world: a voxel to place, a torch, a model or a general
// item (a grenade), with free-form named properties. The world engine carries the definitions;
// the game's economy fills them from the catalogue, and the front end reads them here too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voxel {
struct VoxelType;
}

enum class ItemCategory : int32_t {
  Voxel = 0,
  Torch = 1,
  Model = 2,
  General = 10,
};

enum class PickingMode : int32_t {
  PickOnApproach = 0,
  PickOnClick = 1,
};

struct ItemProperty {
  std::string name;
  std::string value;  // always text; converted on lookup
};

struct ItemColor {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  friend bool operator==(const ItemColor&, const ItemColor&) = default;
};

class ItemDefinition {
 public:
  std::string name;  // the asset's own name, distinct from its title

  std::optional<std::string> title;  // display title and the item's identity in the stock
  ItemCategory category = ItemCategory::Voxel;
  const voxel::VoxelType* voxelType = nullptr;  // for voxel items: the voxel it places
  std::string icon;                             // sprite shown in item rows
  ItemColor color;
  bool canBePicked = true;
  std::string pickupSound;
  std::optional<std::vector<ItemProperty>> properties;  // may be absent
  uint8_t lightIntensity = 15;

  // Read only by the world engine.
  std::string model;         // model definition placed by a Model item
  float buildDuration = 0;   // seconds of a timed model build; 0 places at once
  std::string itemTemplate;  // object template of the item in the world ("Items/Grenade")
  std::string iconTemplate;  // object template of its icon
  std::string useSound;
  PickingMode pickMode = PickingMode::PickOnApproach;

  // Well-known property names.
  static const std::vector<std::string> commonProperties;
  static const std::string hitDamage, hitDelay, hitRange, hitDamageRadius, weaponType, value,
      weight, rarity, healthPoints;

  // `title` when it is neither absent nor empty, else the asset's name.
  std::string GetTitleOrName() const;

  // The first property whose name equals `propertyName` ignoring case, converted to T (int,
  // float or text, independent of the locale); `defaultValue` when there is none.
  template <class T>
  T GetPropertyValue(std::string_view propertyName, T defaultValue = T{}) const;
  // As above; true with `value` set on a match, false otherwise (with `value` set to the
  // default when there are properties, left alone when there are none).
  template <class T>
  bool GetPropertyValue(std::string_view propertyName, T& value, T defaultValue) const;
  // Replaces the first match's value, or appends (name, value) as given.
  void SetPropertyValue(std::string_view propertyName, std::string_view propertyValue);
};
