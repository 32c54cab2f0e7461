// The wallet: the player's gold and gem balances for the whole run, each with a change event
// that every balance label listens to. No storage here: the ad manager reads and writes the
// stored balances and assigns them.
#pragma once

#include <cstdint>

#include "platform/engine/event.h"

class Money {
 public:
  static int32_t gold() { return gold_; }  // 0 until start-up assigns the stored value
  static int32_t gem() { return gem_; }    // 0 until start-up assigns the stored value

  // Assigns the balance, then raises its event: every subscriber has run once when this
  // returns, even for the same value again. No bounds: callers that spend check first.
  static void SetGold(int32_t value);
  static void SetGem(int32_t value);

  static inline engine::Event OnChangeGold;  // after every assignment of gold
  static inline engine::Event OnChangeGem;   // after every assignment of gem

 private:
  static inline int32_t gold_ = 0;
  static inline int32_t gem_ = 0;
};
