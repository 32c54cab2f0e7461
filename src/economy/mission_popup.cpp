/*
 * Refills the mission list from DataManager by hiding the pooled rows, then showing one at the
 * catalogue position of each mission that has progress.
 */
#include "economy/mission_popup.h"

#include "economy/data_manager.h"
#include "economy/item_mission.h"
#include "economy/pooled_rows.h"

void MissionPopup::LoadUI() {
  DataManager* data = DataManager::Instance();
  data->EnsureData();
  PooledRows rows(Content.Get(), item, "the missions popup");
  rows.HideAll();
  for (size_t i = 0; i < data->missions.size(); ++i) {
    const MissionSave* progress = data->Progress(static_cast<int32_t>(i));
    // A skipped mission shows no row.
    if (!progress) continue;
    if (ItemMission* row = rows.Show<ItemMission>(i)) row->LoadUI(data->missions[i], *progress);
  }
}
