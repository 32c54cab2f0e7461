// A label that shows one balance of the wallet and redraws on every change of it.
#pragma once

#include "economy/balance_type.h"
#include "platform/engine/component.h"
#include "platform/engine/tracked.h"
#include "platform/engine/ui/text_label.h"

class BalanceText : public engine::Component {
 public:
  BalanceType type = BalanceType::none;  // "balanceType" in content; none keeps the layout's text
  engine::Ref<engine::TextLabel> text;   // the text of the same object, found at creation

  // Redraw with the current balance, as plain digits; nothing once the text is gone.
  void OnChangeGold();
  void OnChangeGem();

 protected:
  // Subscribes to its balance's event and shows the current value at once.
  void OnCreate() override;
  // Leaves the event, so the list does not keep an entry for every label ever made.
  void OnDestroying() override;
};
