// One day cell of the daily reward popup; its reward is content.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/tracked.h"

class ItemDailyReward : public engine::Component {
 public:
  int day = 0;                              // the reward day the cell stands for, 0..6
  int gold = 0;                             // gold paid on that day
  int gem = 0;                              // gems paid on that day
  engine::Ref<engine::Object> objRewarded;  // mark of a claimed day
  engine::Ref<engine::Object> objClaim;     // mark of the day that can be claimed now

  void LoadData();  // sets the marks from the current gift state

 protected:
  void OnEnabled() override { LoadData(); }
};
