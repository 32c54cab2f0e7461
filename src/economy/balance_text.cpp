/*
 * Keeps a text label in step with the gold or gem balance. Creation finds the label, subscribes to
 * the event of the chosen balance and draws once; later events redraw from the wallet's current
 * value.
 */
#include "economy/balance_text.h"

#include <string>

#include "economy/money.h"
#include "platform/engine/callback.h"
#include "platform/engine/log.h"

namespace {

void Show(const engine::Ref<engine::TextLabel>& text, int32_t value) {
  if (engine::TextLabel* label = text.Get()) label->text = std::to_string(value);
}

}  // namespace

void BalanceText::OnCreate() {
  text.Reset(Owner().Get<engine::TextLabel>());
  if (!text && type != BalanceType::none) {
    engine::Log::Warning("balance label '" + Owner().Name() + "' has no text to show it in");
  }
  switch (type) {
    case BalanceType::gold:
      Money::OnChangeGold.Subscribe(engine::Callback::Bind<&BalanceText::OnChangeGold>(this));
      // Drawn by hand because the subscription only reports later changes.
      OnChangeGold();
      break;
    case BalanceType::gem:
      Money::OnChangeGem.Subscribe(engine::Callback::Bind<&BalanceText::OnChangeGem>(this));
      OnChangeGem();
      break;
    case BalanceType::none:
      break;
  }
}

void BalanceText::OnDestroying() {
  // Both events are left whatever the type is, so a type changed after creation leaves no callback
  // to a destroyed label.
  Money::OnChangeGold.Unsubscribe(engine::Callback::Bind<&BalanceText::OnChangeGold>(this));
  Money::OnChangeGem.Unsubscribe(engine::Callback::Bind<&BalanceText::OnChangeGem>(this));
}

void BalanceText::OnChangeGold() {
  Show(text, Money::gold());
}

void BalanceText::OnChangeGem() {
  Show(text, Money::gem());
}
