#include "economy/inventory_item_handle.h"

#include <charconv>
#include <optional>
#include <string>

#include "economy/balance_ledger.h"
#include "economy/data_manager.h"
#include "economy/inventory_popup.h"
#include "economy/item_pack.h"
#include "economy/money.h"
#include "economy/shop_popup.h"
#include "platform/engine/callback.h"
#include "platform/engine/log.h"
#include "platform/engine/preference_store.h"
#include "platform/voxel/world_ui.h"

namespace {

// The float's shortest exact text, point-separated whatever the locale: 100, 2.5.
std::string Quantity(float quantity) {
  // The buffer is ample for the shortest form of a float, so the question mark is only a fallback.
  // The text is not zero-terminated, hence the string built from two pointers.
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, quantity);
  return ec == std::errc{} ? std::string(buf, end) : std::string("?");
}

int32_t SelectedIndex() {
  voxel::PlayerItems* items = voxel::PlayerItems::Current();
  // Without player items the result is -1, which matches no row's position, so no marker shows.
  return items ? items->selectedItemIndex : -1;
}

void RefreshItemBar() {
  if (voxel::WorldUi* hud = voxel::WorldUi::Current()) hud->LoadInventory();
}

bool Within(const engine::Object& row, const engine::Component& popup) {
  for (const engine::Object* o = &row; o; o = o->Parent())
    if (o == &popup.Owner()) return true;
  return false;
}

void SetText(const engine::Ref<engine::TextLabel>& label, std::string text) {
  if (engine::TextLabel* l = label.Get()) l->text = std::move(text);
}

}  // namespace

void InventoryItemHandle::OnEnabled() {
  voxel::WorldUi::OnSelect.Subscribe(
      engine::Callback::Bind<&InventoryItemHandle::OnShowSelect>(this));
}

void InventoryItemHandle::OnDisabled() {
  voxel::WorldUi::OnSelect.Unsubscribe(
      engine::Callback::Bind<&InventoryItemHandle::OnShowSelect>(this));
}

void InventoryItemHandle::LoadUI(ItemDefinition* definition, float quantity, int32_t position) {
  if (!definition) {
    engine::Log::Warning("item row " + std::to_string(position) + " was given no item");
    return;
  }
  index = position;
  itemDefinition = definition;
  item = {definition, quantity};
  // Must follow the assignment of index, which it compares with the selection; a reused row would
  // otherwise be marked by its old position.
  OnShowSelect();
  SetText(txtAmount, Quantity(quantity));
  if (engine::ImageView* icon = imgIcon.Get()) {
    icon->sprite = definition->icon;
    // An item without an icon of its own still shows in its colour.
    const ItemColor& c = definition->color;
    icon->color = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
  }

  engine::Object* buy = objBuy.Get();
  if (!buy) return;
  // An item still in stock hides the panel, and that in turn makes OnBuy refuse.
  if (quantity > 0) {
    buy->SetActive(false);
    SetText(txtValue, "");
    return;
  }
  buy->SetActive(true);
  // A category without a pack keeps the values the row already has.
  if (std::optional<ItemPack> pack = PackFor(definition->category)) {
    type = pack->type;
    price = pack->price;
    amount = pack->amount;
  }
  SetText(txtValue, "x" + std::to_string(amount));
  SetText(txtPrice, std::to_string(price));
  if (engine::ImageView* reward = imgReward.Get()) {
    // Any type other than 0 takes the second icon, matching OnBuy, which charges gems for it. A
    // list that is too short leaves the icon unchanged.
    size_t sprite = type == 0 ? 0 : 1;
    if (sprite < sprList.size()) reward->sprite = sprList[sprite];
  }
}

void InventoryItemHandle::OnBuy() {
  // Only a row that shows its purchase panel sells: an item bar slot has none, and its pack
  // fields are not a price.
  engine::Object* buy = objBuy.Get();
  if (!buy || !buy->IsActive() || !itemDefinition) return;
  BalanceLedger* ledger = BalanceLedger::Active();
  voxel::PlayerItems* items = voxel::PlayerItems::Current();
  if (!ledger || !items) {
    engine::Log::Error("'" + itemDefinition->GetTitleOrName() +
                       "' cannot be bought: no ad manager or no player items");
    return;
  }
  if ((type != 0 ? Money::gem() : Money::gold()) < price) {
    ShopPopup::Show();
    return;
  }
  // The price and the stock commit together: a kill or a full disk between two writes took the
  // price and kept the items from the stock.
  DataManager* data = DataManager::Instance();
  const std::string title = itemDefinition->GetTitleOrName();
  engine::PreferenceBatch stock;
  const bool stocked = data->AddStockInto(title, amount, stock);
  const std::optional<int> cost = -price;
  if (!ledger->PayWith(type != 0 ? std::nullopt : cost, type != 0 ? cost : std::nullopt, stock)) {
    return;  // not paid, not given; the notice says so
  }
  items->AddInventoryItem(itemDefinition, static_cast<float>(amount));
  if (stocked) {
    data->GrowStock(title, amount);
    RefreshItemBar();
  }
  item.quantity += static_cast<float>(amount);
  LoadUI(itemDefinition, item.quantity, index);
}

void InventoryItemHandle::OnUseItem() {
  // A row of the inventory popup names its item when pressed, held or not: the rows tell
  // gravel from cobblestone by their colours alone.
  if (InventoryPopup* popup = InventoryPopup::Instance.Get(); popup && Within(Owner(), *popup))
    popup->ShowName(itemDefinition);
  if (item.quantity <= 0) return;
  voxel::PlayerItems* items = voxel::PlayerItems::Current();
  if (!items) return;
  items->selectedItemIndex = index;
  if (voxel::WorldUi* hud = voxel::WorldUi::Current()) {
    hud->LoadInventory();
    hud->UpdateSelect();
  } else if (!voxel::WorldUi::OnSelect.Empty()) {
    voxel::WorldUi::OnSelect.Invoke();  // the popup's rows follow even without a HUD
  }
}

void InventoryItemHandle::OnShowSelect() {
  if (engine::Object* mark = objSelect.Get()) mark->SetActive(SelectedIndex() == index);
}
