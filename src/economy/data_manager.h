// The persistent keeper of the item stock and the missions, reached through Instance().
//
// The stock rules are called by the world engine's hooks:
//   catalogue load:      LoadStock(); SeedItem(def, items) per registered definition; StoreStock()
//   unit consumption:    TakeStock(def.GetTitleOrName()), and on true the item bar's refresh
//   named consumption:   ConsumeStock(def.GetTitleOrName(), amount), def being the consumed item
//   inventory purchase:  AddStock(def.GetTitleOrName(), amount)
// The stock knows an item by its title, or by its asset name when the title is empty, so
// untitled items do not all share one count.
// Mission progress: ReportProgress(kProgressVoxelRemoved, type) per removed voxel and
// ReportProgress(kProgressModelBuilt) per model build, which feed the missions whose content
// names that hook (in the shipped content "Collect 20 tree" and "Build 1 small project").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "economy/item_counts.h"
#include "economy/mission.h"
#include "frame/singleton_dont_destroy.h"
#include "platform/voxel/item_definition.h"

namespace engine {
class PreferenceBatch;
class PreferenceStore;
}  // namespace engine
namespace voxel {
class PlayerItems;
}

class DataManager : public SingletonDontDestroy<DataManager> {
 public:
  ItemCounts ItemDict;                    // stock count by item title, first-added order
  std::vector<Mission> missions;          // the catalogue, in order
  std::vector<MissionSave> missionSaves;  // progress, by catalogue position

  // --- Stock
  // The stored map replaces ItemDict when there is one; a stored text that cannot be read is
  // set aside and the stock starts afresh, as on a first run.
  void LoadStock();
  // Gives the definition its starting quantity (stored count, 0 for a new title; 50, or 2 for
  // a model, on a first run), appends it to the engine's list of all items and adds a missing
  // title to the map. Returns the quantity given. Nothing is stored: StoreStock follows.
  float SeedItem(ItemDefinition& definition, voxel::PlayerItems& items);
  // Writes the whole map under Config::KEY_ITEMS.
  void StoreStock();
  // A purchase: the count grows by `amount` when the title is held, then the map is stored.
  // False when the title is not held (nothing changes) or the amount is not positive.
  bool AddStock(std::string_view title, int32_t amount);
  // The map as AddStock would leave it, gathered into `batch` to commit with the purchase's
  // price; nothing changes here until GrowStock. False (nothing gathered) when AddStock would
  // change nothing.
  bool AddStockInto(std::string_view title, int32_t amount, engine::PreferenceBatch& batch);
  // The change that AddStockInto gathered, once its batch is committed: in memory only.
  void GrowStock(std::string_view title, int32_t amount);
  // One consumed unit: the count drops by one when it is at least 1, then the map is stored.
  // False when nothing changed.
  bool TakeStock(std::string_view title);
  // `amount` consumed units of the item with this title: the count drops by that much, never
  // below 0, then the map is stored. False when nothing changed.
  bool ConsumeStock(std::string_view title, int32_t amount);

  // --- Missions
  // Reads the catalogue (content/missions) and loads or creates the progress. Runs once, on the
  // first frame, or earlier when progress is reported before that frame.
  void InitData();
  // InitData, unless it has run: readers of the missions call this first.
  void EnsureData();
  // One unit of progress for the mission at position id; stored at once.
  void UpdateMisison(int32_t id);
  // One unit of progress for every mission that `kind` (kProgress...) feeds and whose voxel,
  // when it names one, is `voxel`.
  void ReportProgress(std::string_view kind, std::string_view voxel = {});
  // Records the mission at position id as claimed; stored at once.
  void SaveClaimMission(int32_t id);
  // The progress with the mission at position id claimed, gathered into `batch` to commit with
  // its reward; nothing changes here until MarkClaimed. False (nothing gathered) when the
  // mission is not complete or there is no mission at id.
  bool ClaimMissionInto(int32_t id, engine::PreferenceBatch& batch);
  // The claim that ClaimMissionInto gathered, once its batch is committed: in memory only.
  void MarkClaimed(int32_t id);
  // The progress entry at position id once the data is ready, or nullptr (logged) for a
  // position outside the catalogue.
  MissionSave* Progress(int32_t id);

 protected:
  void OnCreate() override;  // the singleton's, then the one check of the store
  void OnFirstFrame() override;

 private:
  void StoreMissions();  // a failure shows a notice, once until a store succeeds again

  // Checked at creation. Without a store the stock and the missions last for the run only:
  // nothing is read and nothing is stored.
  engine::PreferenceStore* prefs_ = nullptr;
  bool missionsUnstored_ = false;  // the last store of the progress failed, and the player knows
  bool dataReady_ = false;
};
