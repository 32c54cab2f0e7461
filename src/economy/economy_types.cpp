/*
 * Binds the economy's components to the engine's registry under text names, so that their fields
 * and handlers can be reached by name. Each Add starts a chain for one type, and the popups also
 * declare BasePopup as their base. A name is a plain string beside a member pointer: renaming the
 * C++ member does not change it, and changing the string breaks whatever refers to the old one.
 */
#include "economy/economy_types.h"

#include "economy/balance_text.h"
#include "economy/data_manager.h"
#include "economy/inventory_item_handle.h"
#include "economy/inventory_popup.h"
#include "economy/item_bar.h"
#include "economy/item_mission.h"
#include "economy/item_shop_gold.h"
#include "economy/mission_popup.h"
#include "economy/row_grid.h"
#include "economy/shop_popup.h"
#include "platform/engine/registry.h"

// NOTE: the popups build on BasePopup, so RegisterFrameTypes() must have run first.
void RegisterEconomyTypes() {
  // Taken by reference, so that the entries below go into the registry itself and not into a copy.
  engine::Registry& r = engine::Registry::Get();
  r.Add<BalanceText>("BalanceText")
      .Field("balanceType", &BalanceText::type)  // "type" names the component in content
      .Method("OnChangeGold", &BalanceText::OnChangeGold)
      .Method("OnChangeGem", &BalanceText::OnChangeGem);

  // Only InitData is bound; the stock methods are left to direct C++ calls.
  r.Add<DataManager>("DataManager").Method("InitData", &DataManager::InitData);
  // RowGrid exposes layout settings only and binds no method.
  r.Add<RowGrid>("RowGrid")
      .Field("cellSize", &RowGrid::cellSize)
      .Field("spacing", &RowGrid::spacing)
      .Field("padding", &RowGrid::padding)
      .Field("columns", &RowGrid::columns)
      .Field("centred", &RowGrid::centred)
      .Field("narrowColumns", &RowGrid::narrowColumns)
      .Field("narrowCellSize", &RowGrid::narrowCellSize);

  r.Add<ItemMission>("ItemMission")
      .Field("objClaim", &ItemMission::objClaim)
      .Field("objClaimed", &ItemMission::objClaimed)
      .Field("txtName", &ItemMission::txtName)
      .Field("txtProgress", &ItemMission::txtProgress)
      .Field("txtReward", &ItemMission::txtReward)
      .Method("OnClaim", &ItemMission::OnClaim);
  // Base is given the C++ type, not a name, which is why BasePopup has to be known to the registry
  // by then.
  r.Add<MissionPopup>("MissionPopup")
      .Base<BasePopup>()
      .Field("item", &MissionPopup::item)
      .Field("Content", &MissionPopup::Content)
      .Method("OnClose", &MissionPopup::OnClose)
      .Method("LoadUI", &MissionPopup::LoadUI);

  r.Add<ItemShopGold>("ItemShopGold")
      .Field("gem", &ItemShopGold::gem)
      .Field("gold", &ItemShopGold::gold)
      .Field("txtGem", &ItemShopGold::txtGem)
      .Field("txtGold", &ItemShopGold::txtGold)
      .Method("OnBuy", &ItemShopGold::OnBuy);
  r.Add<ShopPopup>("ShopPopup").Base<BasePopup>().Method("OnClose", &ShopPopup::OnClose);

  // The price, amount and type bound here last only until LoadUI fills an empty row whose category
  // has a pack, which overwrites all three. Without a pack they are what the row shows and what
  // OnBuy charges. The row's index, definition and entry are not bound, since LoadUI sets them at
  // run time.
  r.Add<InventoryItemHandle>("InventoryItemHandle")
      .Field("objSelect", &InventoryItemHandle::objSelect)
      .Field("txtAmount", &InventoryItemHandle::txtAmount)
      .Field("imgIcon", &InventoryItemHandle::imgIcon)
      .Field("objBuy", &InventoryItemHandle::objBuy)
      .Field("txtValue", &InventoryItemHandle::txtValue)
      .Field("txtPrice", &InventoryItemHandle::txtPrice)
      .Field("price", &InventoryItemHandle::price)
      .Field("amount", &InventoryItemHandle::amount)
      .Field("type", &InventoryItemHandle::type)
      .Field("imgReward", &InventoryItemHandle::imgReward)
      .Field("sprList", &InventoryItemHandle::sprList)
      .Method("OnUseItem", &InventoryItemHandle::OnUseItem)
      .Method("OnBuy", &InventoryItemHandle::OnBuy)
      .Method("OnShowSelect", &InventoryItemHandle::OnShowSelect);
  // The tab handlers take no argument and pass their category on to OnCate, which is not bound
  // itself. The order of imgCates must match the positions that TabOf returns, or the wrong tab is
  // marked.
  r.Add<InventoryPopup>("InventoryPopup")
      .Base<BasePopup>()
      .Field("objContentInventory", &InventoryPopup::objContentInventory)
      .Field("itemInventory", &InventoryPopup::itemInventory)
      .Field("imgCates", &InventoryPopup::imgCates)
      .Field("sprList", &InventoryPopup::sprList)
      .Field("txtName", &InventoryPopup::txtName)
      .Method("OnClose", &InventoryPopup::OnClose)
      .Method("OnCateVoxel", &InventoryPopup::OnCateVoxel)
      .Method("OnCateTorch", &InventoryPopup::OnCateTorch)
      .Method("OnCateModel", &InventoryPopup::OnCateModel)
      .Method("OnCateGeneral", &InventoryPopup::OnCateGeneral);
  // A slotCount below 1 is treated as 1 when the bar is laid out.
  r.Add<ItemBar>("ItemBar")
      .Field("objUI", &ItemBar::objUI)
      .Field("objContentInventory", &ItemBar::objContentInventory)
      .Field("itemInventory", &ItemBar::itemInventory)
      .Field("slotCount", &ItemBar::slotCount)
      .Method("LoadInventory", &ItemBar::LoadInventory);
}
