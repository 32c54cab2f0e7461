// One row of the missions popup: name, progress, reward, and the claim button or claimed mark.
#pragma once

#include <cstdint>

#include "economy/mission.h"
#include "platform/engine/component.h"
#include "platform/engine/tracked.h"
#include "platform/engine/ui/text_label.h"

class ItemMission : public engine::Component {
 public:
  engine::Ref<engine::Object> objClaim;    // the claim button, while claimable
  engine::Ref<engine::Object> objClaimed;  // the claimed mark
  engine::Ref<engine::TextLabel> txtName;
  engine::Ref<engine::TextLabel> txtProgress;  // "amount/target"
  engine::Ref<engine::TextLabel> txtReward;    // the reward with its currency's sprite tag
  int32_t id = 0;                              // the mission's position
  Mission mision;                              // the mission shown

  // Fills the row from a catalogue entry and its progress.
  void LoadUI(const Mission& mission, const MissionSave& progress);
  // The claim button: pays the reward of a complete mission once and marks it claimed.
  void OnClaim();
};
