/*
 * Stores a balance before raising its event, so listeners read the new value.
 */
#include "economy/money.h"

void Money::SetGold(int32_t value) {
  gold_ = value;
  OnChangeGold.Invoke();
}

void Money::SetGem(int32_t value) {
  gem_ = value;
  OnChangeGem.Invoke();
}
