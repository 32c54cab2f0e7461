// The balance writes: every earning and spending commits the stored balance before the wallet,
// and so every label, shows it. The persistent ad manager holds the live ledger; the game's
// spenders reach it through Active().
#pragma once

#include <optional>

#include "frame/held_part.h"

namespace engine {
class Component;
class PreferenceBatch;
class PreferenceStore;
}  // namespace engine

class BalanceLedger {
 public:
  int coin = 0;  // the gold balance assigned last
  int gem = 0;   // the gem balance assigned last

  // The ledger of the running game; null until a manager holds one.
  static BalanceLedger* Active() { return HeldPart<BalanceLedger>::Get(); }

  // All calls below are for the main thread, once the ledger is attached.
  // Each balance change (clamped to 32 bits) is committed to the store before the wallet, and
  // so every label, shows it. False when the store refused the write: nothing changed, and a
  // notice says so on screen.
  bool AddCoin(int amount);
  bool AddGem(int amount);
  bool AddBalances(int gold, int gems);  // both in one transaction (an exchange)
  // Pays either balance (none: left as it is) and commits `with`, the other keys that change
  // with the payment (a mission's claim mark), in one transaction: all of it or none.
  bool PayWith(std::optional<int> gold, std::optional<int> gems,
               const engine::PreferenceBatch& with);

 protected:
  BalanceLedger() = default;
  ~BalanceLedger() = default;
  // Reads the stored balances into the ledger and the wallet. `owner` plays the payment's sound.
  void AttachLedger(engine::Component& owner, engine::PreferenceStore& prefs);
  void HoldLedger(engine::Component& holder) { HeldPart<BalanceLedger>::Hold(holder, *this); }

 private:
  bool CommitBalances(std::optional<int> goldDelta, std::optional<int> gemDelta,
                      const engine::PreferenceBatch* with);

  engine::Component* owner_ = nullptr;
  engine::PreferenceStore* prefs_ = nullptr;
};
