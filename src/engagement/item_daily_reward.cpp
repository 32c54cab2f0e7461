/*
 * Turns the gift cycle's state into a day cell's two marks, of which at most one shows.
 */
#include "engagement/item_daily_reward.h"

#include "engagement/daily_cycle.h"

void ItemDailyReward::LoadData() {
  const DailyCycle* days = DailyCycle::Active();
  if (!days) return;
  const DailyGift& g = days->dailyGift;
  // With day 3 unclaimed, cells 0 to 2 are rewarded, cell 3 is claimable and later cells show
  // neither mark.
  bool rewarded = day < g.day || (day == g.day && g.isReceived);
  bool claimable = day == g.day && !g.isReceived;
  if (objRewarded) objRewarded->SetActive(rewarded);
  if (objClaim) objClaim->SetActive(claimable);
}
