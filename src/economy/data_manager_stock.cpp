// The item stock of DataManager: load, seed, store, and the changes that purchases and
// consumption make.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "economy/config.h"
#include "economy/data_manager.h"
#include "frame/stored_record.h"
#include "platform/engine/log.h"
#include "platform/engine/preference_store.h"
#include "platform/voxel/player_items.h"

namespace {

// A new player's starting quantity for each item outside the Model category; SeedItem uses both
// constants only while no stock record exists.
constexpr int32_t kFirstRunQuantity = 50;
constexpr int32_t kFirstRunModelQuantity = 2;

}  // namespace

// With no preference store or no stock record, ItemDict is left as it stands. The record is parsed
// into a local, so ItemDict is replaced only by a complete, well-formed stock.
void DataManager::LoadStock() {
  if (!prefs_ || !prefs_->HasKey(Config::KEY_ITEMS)) return;
  ItemCounts stored;
  if (ItemCounts::FromJson(prefs_->GetString(Config::KEY_ITEMS, ""), stored)) {
    ItemDict = std::move(stored);
    return;
  }
  // Setting it aside removes the key, so seeding takes the first-run quantities.
  stored::SetAside(*prefs_, Config::KEY_ITEMS, "it is not an object of item counts");
  ItemDict.Clear();
}

float DataManager::SeedItem(ItemDefinition& definition, voxel::PlayerItems& items) {
  std::string title = definition.GetTitleOrName();
  int32_t quantity = 0;
  // The key's presence is the first-run test, so storing the stock before seeding is finished
  // would give the remaining items 0. An item missing from an existing record also starts at 0.
  if (!prefs_ || !prefs_->HasKey(Config::KEY_ITEMS)) {
    quantity =
        definition.category == ItemCategory::Model ? kFirstRunModelQuantity : kFirstRunQuantity;
  } else if (const int32_t* held = ItemDict.Find(title)) {
    quantity = *held;
  }
  // The list entry points at the caller's definition, which must therefore outlive the list.
  items.allItems.push_back({&definition, static_cast<float>(quantity)});
  ItemDict.Add(title, quantity);
  return static_cast<float>(quantity);
}

void DataManager::StoreStock() {
  if (prefs_) prefs_->SetString(Config::KEY_ITEMS, ItemDict.ToJson());
}

namespace {

// False (logged for a count that is no purchase) when a purchase changes nothing.
bool Grow(ItemCounts& counts, std::string_view title, int32_t amount) {
  if (amount <= 0) {
    engine::Log::Warning("stock of '" + std::string(title) + "': a purchase of " +
                         std::to_string(amount) + " items adds nothing");
    return false;
  }
  int32_t* count = counts.Find(title);
  if (!count) return false;
  // The sum is taken in 64 bits: 2147483600 plus 100 gives 2147483700, which is stored as
  // 2147483647.
  int64_t sum = int64_t{*count} + amount;  // held to the range rather than wrapping negative
  *count = static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
  return true;
}

}  // namespace

bool DataManager::AddStock(std::string_view title, int32_t amount) {
  if (!Grow(ItemDict, title, amount)) return false;
  StoreStock();
  return true;
}

bool DataManager::AddStockInto(std::string_view title, int32_t amount,
                               engine::PreferenceBatch& batch) {
  // Growing a copy leaves ItemDict unchanged if the batch is never committed. Once the payment has
  // gone through, the caller repeats the change in memory with GrowStock.
  ItemCounts grown = ItemDict;
  if (!Grow(grown, title, amount)) return false;
  batch.SetString(Config::KEY_ITEMS, grown.ToJson());
  return true;
}

void DataManager::GrowStock(std::string_view title, int32_t amount) {
  // Nothing is written here, because the batch filled by AddStockInto already carried the new
  // count.
  Grow(ItemDict, title, amount);
}

bool DataManager::TakeStock(std::string_view title) {
  int32_t* count = ItemDict.Find(title);
  if (!count || *count < 1) return false;
  --*count;
  StoreStock();
  return true;
}

bool DataManager::ConsumeStock(std::string_view title, int32_t amount) {
  if (amount <= 0) {
    engine::Log::Warning("stock of '" + std::string(title) + "': consuming " +
                         std::to_string(amount) + " items takes nothing");
    return false;
  }
  // Asking for more than is held takes what is left and still succeeds: 3 held and 5 asked stores
  // 0. Only an unknown title or an empty count fails.
  int32_t* count = ItemDict.Find(title);
  if (!count || *count < 1) return false;
  *count = std::max(0, *count - amount);
  StoreStock();
  return true;
}
