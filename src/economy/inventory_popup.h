// The inventory popup: the player's items of one category at a time, behind four tabs.
#pragma once

#include <string>
#include <vector>

#include "frame/popup.h"
#include "platform/engine/field_codec.h"
#include "platform/engine/tracked.h"
#include "platform/engine/ui/image_view.h"
#include "platform/engine/ui/text_label.h"

class ItemDefinition;

class InventoryPopup : public Popup<InventoryPopup> {
 public:
  static constexpr const char* kResourceName = "InventoryPopup";

  engine::Ref<engine::Object> objContentInventory;       // the container of the rows
  engine::TemplateRef itemInventory;                     // the row template
  std::vector<engine::Ref<engine::ImageView>> imgCates;  // tabs: Voxel, Torch, Model, General
  std::vector<std::string> sprList;        // [0] the chosen tab's sprite, [1] the other tabs'
  engine::Ref<engine::TextLabel> txtName;  // the name of the item held, or of the row last pressed

  // Always opens on the Voxel tab.
  void Init() override {
    BasePopup::Init();
    OnCate(0);
  }
  // A tab: marks it chosen and lists its category (an ItemCategory value).
  void OnCate(int cate);
  // Lists the player's items of one category, every quantity included; rows pooled by the
  // item's position in the whole list. The name shown is the held item's again.
  void ShowInventory(int cate);
  // Shows the item's name (as the player reads it), or none.
  void ShowName(const ItemDefinition* item);

  // The four tab buttons.
  void OnCateVoxel() { OnCate(0); }
  void OnCateTorch() { OnCate(1); }
  void OnCateModel() { OnCate(2); }
  void OnCateGeneral() { OnCate(10); }
};
