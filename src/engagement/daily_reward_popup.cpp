#include "engagement/daily_reward_popup.h"

#include <cstdio>

#include "engagement/daily_cycle.h"
#include "engagement/rewarded_video.h"

namespace {
constexpr double kCloseDelay = 2.0;
}

void DailyRewardPopup::Init() {
  PopupScaleShow();
  ShowUI();
}

void DailyRewardPopup::ShowUI() {
  DailyCycle* days = DailyCycle::Active();
  if (objClose) objClose->SetActive(false);
  if (objClaim) objClaim->SetActive(false);
  if (engine::TextLabel* next = txtNextReward.Get()) next->Owner().SetActive(false);
  shownSeconds = -1;
  if (!days) return;
  const DailyGift& g = days->dailyGift;
  for (const auto& cell : items) {
    if (cell && cell->day == g.day) {
      gold = cell->gold;
      gem = cell->gem;
      break;
    }
  }
  if (!g.isReceived) {
    if (objClaim) objClaim->SetActive(true);
    isClaim = true;
    RunRoutine(DelayShowButton());
  } else {
    if (objClose) objClose->SetActive(true);
    if (objClaim) objClaim->SetActive(false);
    isClaim = false;
    if (engine::TextLabel* next = txtNextReward.Get()) next->Owner().SetActive(true);
    ShowNextReward();
  }
}

void DailyRewardPopup::OnFrame() {
  if (const engine::TextLabel* next = txtNextReward.Get(); next && next->Owner().IsActive())
    ShowNextReward();
}

void DailyRewardPopup::ShowNextReward() {
  DailyCycle* days = DailyCycle::Active();
  engine::TextLabel* label = txtNextReward.Get();
  if (!days || !label) return;
  const int64_t seconds = days->SecondsToNextDay();
  if (seconds == shownSeconds) return;  // the text changes once a second
  shownSeconds = seconds;
  if (seconds > 0) {
    char text[48];
    std::snprintf(text, sizeof text, "Next reward in %lld:%02lld:%02lld",
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60));
    label->text = text;
    return;
  }
  // A new day: the day's check, as at the start of a world, fills the popup again with the new
  // reward; the cells, already shown, take their new marks here.
  days->CheckDailyReward();
  for (const engine::Ref<ItemDailyReward>& cell : items)
    if (ItemDailyReward* c = cell.Get()) c->LoadData();
}

engine::Routine DailyRewardPopup::DelayShowButton() {
  if (objClose) objClose->SetActive(false);
  // The claim control is already up during this wait; closing becomes possible after 2 seconds.
  co_await engine::WaitSeconds{kCloseDelay};
  if (objClose) objClose->SetActive(true);
}

void DailyRewardPopup::OnClose() {
  // Paid once: a second press during the scale-out finds nothing left to pay.
  if (isClaim) {
    isClaim = false;
    if (DailyCycle* days = DailyCycle::Active()) days->ClaimDay(gold, gem);
  }
  Dissmiss();
}

void DailyRewardPopup::OnX2Reward() {
  if (RewardedVideos* videos = RewardedVideos::Active()) {
    videos->ShowRewardVideo(engine::Callback::Bind<&DailyRewardPopup::OnX2Rewarded>(this));
  }
}

void DailyRewardPopup::OnX2Rewarded() {
  // A reward that arrives after the single reward was taken pays nothing more.
  if (!isClaim) return;
  isClaim = false;
  if (DailyCycle* days = DailyCycle::Active()) days->ClaimDay(2 * gold, 2 * gem);
  Dissmiss();
}
