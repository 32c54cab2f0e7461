#include "economy/item_mission.h"

#include <optional>
#include <string>

#include "economy/balance_ledger.h"
#include "economy/data_manager.h"
#include "platform/engine/log.h"
#include "platform/engine/preference_store.h"

namespace {

void SetText(const engine::Ref<engine::TextLabel>& label, std::string text) {
  if (engine::TextLabel* l = label.Get()) l->text = std::move(text);
}

void SetShown(const engine::Ref<engine::Object>& object, bool shown) {
  if (engine::Object* o = object.Get()) o->SetActive(shown);
}

}  // namespace

void ItemMission::LoadUI(const Mission& mission, const MissionSave& progress) {
  id = mission.id;
  mision = mission;
  SetText(txtName, mission.name);
  SetText(txtProgress, std::to_string(progress.amount) + "/" + std::to_string(mission.target));
  SetText(txtReward,
          std::to_string(mission.reward) + (mission.type == 0 ? "<sprite=0>" : "<sprite=1>"));
  // Status 1 is complete but unclaimed and 2 is claimed; with other values neither object shows.
  SetShown(objClaim, progress.status == 1);
  SetShown(objClaimed, progress.status == 2);
}

void ItemMission::OnClaim() {
  DataManager* data = DataManager::Instance();
  MissionSave* progress = data->Progress(id);
  if (!progress) return;
  // Only a complete mission pays, and only once: a second press (or a press that arrives
  // after the claim) finds it claimed already.
  if (progress->status != 1) {
    LoadUI(mision, *progress);
    return;
  }
  BalanceLedger* ledger = BalanceLedger::Active();
  if (!ledger) {
    engine::Log::Error("mission '" + mision.name + "' cannot pay its reward: no ad manager");
    return;
  }
  // The reward and the claim mark commit together: a kill between two writes would pay twice,
  // and a refused payment must leave the mission claimable.
  engine::PreferenceBatch claim;
  if (!data->ClaimMissionInto(id, claim)) return;
  const std::optional<int> gold =
      mision.type == 0 ? std::optional<int>(mision.reward) : std::nullopt;
  const std::optional<int> gems =
      mision.type == 1 ? std::optional<int>(mision.reward) : std::nullopt;
  if (!ledger->PayWith(gold, gems, claim)) return;  // the notice says so; the row stays as it was
  data->MarkClaimed(id);
  SetShown(objClaim, false);
  SetShown(objClaimed, true);
}
