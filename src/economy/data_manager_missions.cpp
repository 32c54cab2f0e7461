// The missions of DataManager: the catalogue from content, the stored progress and its changes.
#include <string>

#include "economy/config.h"
#include "economy/data_manager.h"
#include "economy/mission_catalogue.h"
#include "frame/lasting.h"
#include "frame/notification_popup.h"
#include "frame/stored_record.h"
#include "platform/engine/log.h"
#include "platform/engine/preference_store.h"

namespace {

// All or nothing: entries gather in a local list that replaces `out` only when every one has its
// three fields. An empty array is accepted.
bool ParseProgress(const nlohmann::json& j, std::vector<MissionSave>& out) {
  if (!j.is_array()) return false;
  std::vector<MissionSave> list;
  list.reserve(j.size());
  for (const nlohmann::json& e : j) {
    MissionSave save;
    if (!e.is_object() || !stored::Field(e, "id", save.id) ||
        !stored::Field(e, "amount", save.amount) || !stored::Field(e, "status", save.status)) {
      return false;
    }
    list.push_back(save);
  }
  out = std::move(list);
  return true;
}

// The keys must match those ParseProgress reads, or the next run cannot load the list.
nlohmann::ordered_json ProgressJson(const std::vector<MissionSave>& saves) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const MissionSave& s : saves) {
    list.push_back({{"id", s.id}, {"amount", s.amount}, {"status", s.status}});
  }
  return list;
}

}  // namespace

void DataManager::OnCreate() {
  SingletonDontDestroy::OnCreate();
  if (IsLeaving(Owner())) return;
  // Without a store prefs_ stays null, which InitData and StoreMissions check before they touch
  // it.
  if (Needs(Rt().Prefs(), "preference store", "the stock and the missions are not kept"))
    prefs_ = Rt().Prefs();
}

void DataManager::OnFirstFrame() {
  // A duplicate manager is on its way out and must not touch the stored progress.
  if (IsLeaving(Owner())) return;
  EnsureData();
}

void DataManager::EnsureData() {
  if (!dataReady_) InitData();
}

void DataManager::InitData() {
  // Raised before the work, so an EnsureData call made during the load cannot start a second one.
  dataReady_ = true;
  // A catalogue with errors holds none: the stored progress stays as it is, untouched.
  std::vector<std::string> errors;
  missions = LoadMissions(Rt().GetContent(), errors);
  for (const std::string& e : errors)
    engine::Log::Error("missions: " + e);
  // Progress is matched to missions by position, so a partly read catalogue could credit the wrong
  // mission.
  if (!errors.empty()) missions.clear();
  std::vector<MissionSave> stored;
  if (prefs_ && stored::Load(*prefs_, Config::KEY_MISSION,
                             [&](const nlohmann::json& j) { return ParseProgress(j, stored); })) {
    missionSaves = std::move(stored);
    // Missions added since the list was stored start at 0; each is stored as it is added.
    while (missionSaves.size() < missions.size()) {
      // With three stored entries and five missions, this adds ids 3 and 4.
      missionSaves.push_back({static_cast<int32_t>(missionSaves.size()), 0, 0});
      StoreMissions();
    }
    return;
  }
  missionSaves.clear();
  for (const Mission& m : missions)
    missionSaves.push_back({m.id, 0, 0});
  StoreMissions();
}

// The pointer leads into missionSaves and is good only until that list is resized or replaced.
MissionSave* DataManager::Progress(int32_t id) {
  EnsureData();
  // Both lengths are tested, because a stored list may be longer than the catalogue.
  if (id < 0 || static_cast<size_t>(id) >= missions.size() ||
      static_cast<size_t>(id) >= missionSaves.size()) {
    engine::Log::Warning("there is no mission at position " + std::to_string(id));
    return nullptr;
  }
  return &missionSaves[static_cast<size_t>(id)];
}

void DataManager::UpdateMisison(int32_t id) {
  MissionSave* save = Progress(id);
  // Status 0 is in progress, 1 complete and 2 claimed; only the first still counts units.
  if (!save || save->status != 0) return;
  ++save->amount;
  // With a target of 20, the twentieth unit sets status 1, and the check above then ignores
  // further ones.
  if (save->amount == missions[static_cast<size_t>(id)].target) save->status = 1;
  StoreMissions();
}

void DataManager::ReportProgress(std::string_view kind, std::string_view voxel) {
  EnsureData();
  // Passes the mission's id as a position, so ids must equal places in the catalogue.
  for (const Mission& m : missions)
    if (m.progress == kind && (m.voxel.empty() || m.voxel == voxel)) UpdateMisison(m.id);
}

void DataManager::SaveClaimMission(int32_t id) {
  MissionSave* save = Progress(id);
  if (!save || save->status == 2) return;
  save->status = 2;
  StoreMissions();
}

bool DataManager::ClaimMissionInto(int32_t id, engine::PreferenceBatch& batch) {
  MissionSave* save = Progress(id);
  if (!save || save->status != 1) return false;
  // The claim is made on a copy, so a batch that fails to commit leaves the live progress
  // claimable.
  std::vector<MissionSave> claimed = missionSaves;
  claimed[static_cast<size_t>(id)].status = 2;
  stored::Save(batch, Config::KEY_MISSION, ProgressJson(claimed));
  return true;
}

void DataManager::MarkClaimed(int32_t id) {
  if (MissionSave* save = Progress(id)) save->status = 2;
}

void DataManager::StoreMissions() {
  if (!prefs_) return;
  const bool stored = stored::Save(*prefs_, Config::KEY_MISSION, ProgressJson(missionSaves));
  // Progress goes on in memory; a notice on every voxel would bury the game.
  if (!stored && !missionsUnstored_) {
    NotificationPopup::Show("Mission progress could not be saved");
  }
  // Set on each attempt, so a success arms the notice again: of fail, fail, success, fail, the
  // first and last show it.
  missionsUnstored_ = !stored;
}
