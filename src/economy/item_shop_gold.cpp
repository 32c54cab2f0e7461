#include "economy/item_shop_gold.h"

#include <string>

#include "economy/balance_ledger.h"
#include "economy/money.h"
#include "economy/shop_popup.h"
#include "platform/engine/log.h"

void ItemShopGold::OnCreate() {
  if (engine::TextLabel* label = txtGem.Get()) label->text = std::to_string(gem);
  if (engine::TextLabel* label = txtGold.Get()) label->text = std::to_string(gold);
}

void ItemShopGold::OnBuy() {
  // A free offer is sold like any other; a negative number would turn the exchange around
  // (gems paid out, gold taken), which no offer means to do.
  if (gem < 0 || gold < 0) {
    engine::Log::Warning("shop offer '" + Owner().Name() +
                         "' has a negative price or gold; not sold");
    return;
  }
  BalanceLedger* ledger = BalanceLedger::Active();
  if (!ledger) {
    engine::Log::Error("shop offer '" + Owner().Name() + "' cannot be sold: no ad manager");
    return;
  }
  if (Money::gem() < gem) {
    ShopPopup::Show();
    return;
  }
  ledger->AddBalances(gold, -gem);
}
