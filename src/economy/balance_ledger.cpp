#include "economy/balance_ledger.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <string>

#include "economy/money.h"
#include "frame/notification_popup.h"
#include "frame/stored_record.h"
#include "platform/engine/component.h"
#include "platform/engine/preference_store.h"
#include "platform/engine/runtime.h"

namespace {

constexpr const char* kNotSaved = "Could not save: your balance is unchanged";
constexpr const char* kNotEnough = "Not enough to pay: your balance is unchanged";

// The stored balance under key. One stored as anything but a whole number of 32 bits (text,
// a real, a blob, or too large) is kept aside as damaged records are, with a warning, and the
// balance reads 0: read silently as 0, it would be overwritten and lost at the next payment.
constexpr const char* kStartsAtZero = "the balance starts at 0";

int LoadBalance(engine::PreferenceStore& prefs, const char* key) {
  const std::string type = prefs.TypeOf(key);
  if (type.empty()) return 0;
  if (type == "integer") {
    const int64_t value = prefs.GetInt64(key, 0);
    if (value >= INT32_MIN && value <= INT32_MAX) return static_cast<int>(value);
    stored::SetAside(prefs, key,
                     "the balance " + std::to_string(value) + " is beyond a 32-bit whole number",
                     kStartsAtZero);
    return 0;
  }
  stored::SetAside(prefs, key, "a balance is a whole number, this one is stored as " + type,
                   kStartsAtZero);
  return 0;
}

}  // namespace

void BalanceLedger::AttachLedger(engine::Component& owner, engine::PreferenceStore& prefs) {
  owner_ = &owner;
  prefs_ = &prefs;
  coin = LoadBalance(prefs, "gold");
  Money::SetGold(coin);
  gem = LoadBalance(prefs, "gem");
  Money::SetGem(gem);
}

bool BalanceLedger::CommitBalances(std::optional<int> goldDelta, std::optional<int> gemDelta,
                                   const engine::PreferenceBatch* with) {
  assert(prefs_ && owner_ && "a balance written before the ledger was attached");
  engine::PreferenceStore& prefs = *prefs_;
  // The stored values, not the wallet, are the base of the sums, read inside the commit (held
  // to 32 bits there): what another copy of the game spent in between is counted, and a payment
  // that the stored balance no longer covers is refused whole, so no balance goes below zero.
  engine::PreferenceBatch batch = with ? *with : engine::PreferenceBatch();
  auto add = [&](const char* key, int delta) {
    batch.AddInt(key, delta, delta < 0 ? 0 : INT64_MIN);
  };
  if (goldDelta) add("gold", *goldDelta);
  if (gemDelta) add("gem", *gemDelta);
  // The labels change only once the store holds the new balances.
  std::string shortOf;
  if (!prefs.Commit(batch, &shortOf)) {
    if (shortOf.empty()) {
      NotificationPopup::Show(kNotSaved);
      return false;
    }
    // The wallet showed more than is stored: it shows what there is now.
    NotificationPopup::Show(kNotEnough);
    if (gemDelta) Money::SetGem(gem = prefs.GetInt("gem", gem));
    if (goldDelta) Money::SetGold(coin = prefs.GetInt("gold", coin));
    return false;
  }
  const int newCoin = goldDelta ? prefs.GetInt("gold", coin) : coin;
  const int newGem = gemDelta ? prefs.GetInt("gem", gem) : gem;
  // Gems first: an exchange spends them before it pays the gold.
  if (gemDelta) {
    gem = newGem;
    Money::SetGem(gem);
  }
  if (goldDelta) {
    coin = newCoin;
    Money::SetGold(coin);
  }
  // The jingle of being paid (a day's claim included).
  if ((goldDelta && *goldDelta > 0) || (gemDelta && *gemDelta > 0))
    owner_->Rt().Sound().Play("reward");
  return true;
}

bool BalanceLedger::AddCoin(int amount) {
  return CommitBalances(amount, std::nullopt, nullptr);
}

bool BalanceLedger::AddGem(int amount) {
  return CommitBalances(std::nullopt, amount, nullptr);
}

bool BalanceLedger::AddBalances(int gold, int gems) {
  return CommitBalances(gold, gems, nullptr);
}

bool BalanceLedger::PayWith(std::optional<int> gold, std::optional<int> gems,
                            const engine::PreferenceBatch& with) {
  return CommitBalances(gold, gems, &with);
}
