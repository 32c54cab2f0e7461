#include "economy/economy_types.h"

#include "economy/balance_text.h"
#include "platform/engine/registry.h"

void RegisterEconomyTypes() {
  engine::Registry& r = engine::Registry::Get();
  r.Add<BalanceText>("BalanceText")
      .Field("balanceType", &BalanceText::type)
      .Method("OnChangeGold", &BalanceText::OnChangeGold)
      .Method("OnChangeGem", &BalanceText::OnChangeGem);
}
