// The daily reward popup: the seven day cells with their marks, and the current day's reward,
// paid on closing or doubled after a rewarded video.
#pragma once

#include <cstdint>
#include <vector>

#include "engagement/item_daily_reward.h"
#include "frame/popup.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui/text_label.h"

class DailyRewardPopup : public Popup<DailyRewardPopup> {
 public:
  static constexpr const char* kResourceName = "DailyRewardPopup";

  engine::Ref<engine::Object> objClose;  // the close control, shown when closing is allowed
  engine::Ref<engine::Object> objClaim;  // shown while today's reward can be claimed
  std::vector<engine::Ref<ItemDailyReward>> items;  // the day cells
  int gold = 0;  // gold of the reward on offer, copied from the matching cell
  int gem = 0;   // gems of the reward on offer
  // Shown once today's reward is collected: the time until the next one.
  engine::Ref<engine::TextLabel> txtNextReward;

  void Init() override;
  void ShowUI();
  void OnClose();     // pays the reward when there is one to pay, then closes
  void OnX2Reward();  // a rewarded video; its reward pays double and closes

 protected:
  // Counts the time to the next reward down; when it has come, has the day checked, which
  // fills the popup again on the new day's reward.
  void OnFrame() override;

 private:
  void ShowNextReward();
  engine::Routine DelayShowButton();
  void OnX2Rewarded();

  bool isClaim = false;       // the popup was filled with an unclaimed reward, so closing pays it
  int64_t shownSeconds = -1;  // what the next reward's line shows; -1 before it shows any
};
