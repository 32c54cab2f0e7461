// One gold offer of the shop: gold for a price in gems, both set in the shop's layout.
#pragma once

#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/tracked.h"
#include "platform/engine/ui/text_label.h"

class ItemShopGold : public engine::Component {
 public:
  int32_t gem = 0;                         // price of the offer in gems
  int32_t gold = 0;                        // gold received for it
  engine::Ref<engine::TextLabel> txtGem;   // may be empty; shows the price
  engine::Ref<engine::TextLabel> txtGold;  // may be empty; shows the gold

  // The buy button: gems for gold, or the shop (again) when the gems do not reach the price.
  void OnBuy();

 protected:
  // The labels show the offer's own numbers, so the layout states them only once.
  void OnCreate() override;
};
