/*
 * Sets a day cell's two marks from the ad manager's gift record.
 */
#include "engagement/item_daily_reward.h"

#include "ads/ads_manager.h"

void ItemDailyReward::LoadData() {
  AdsManager* ads = AdsManager::Instance.Get();
  if (!ads) return;
  const DailyGift& g = ads->dailyGift;
  // With day 3 unclaimed, cells 0 to 2 are rewarded, 3 is claimable and later ones show neither.
  bool rewarded = day < g.day || (day == g.day && g.isReceived);
  bool claimable = day == g.day && !g.isReceived;
  if (objRewarded) objRewarded->SetActive(rewarded);
  if (objClaim) objClaim->SetActive(claimable);
}
