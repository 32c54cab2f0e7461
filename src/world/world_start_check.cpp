/*
 * Runs the daily reward check once, and does nothing without an ad manager.
 */
#include "world/world_start_check.h"

#include "ads/ads_manager.h"

void WorldStartCheck::OnFirstFrame() {
  if (AdsManager* ads = AdsManager::Instance.Get()) ads->CheckShowDailyReward();
}
