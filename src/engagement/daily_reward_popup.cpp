#include "engagement/daily_reward_popup.h"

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
  }
}

engine::Routine DailyRewardPopup::DelayShowButton() {
  if (objClose) objClose->SetActive(false);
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
