/*
 * Makes the engagement components known to the engine's registry, tying each name to a type and to
 * the members listed with it.
 */
#include "engagement/engagement_types.h"

#include "engagement/daily_reward_popup.h"
#include "engagement/item_daily_reward.h"
#include "engagement/push_notification_manager.h"
#include "platform/engine/registry.h"

void RegisterEngagementTypes() {
  engine::Registry& r = engine::Registry::Get();
  r.Add<ItemDailyReward>("ItemDailyReward")
      .Field("day", &ItemDailyReward::day)
      .Field("gold", &ItemDailyReward::gold)
      .Field("gem", &ItemDailyReward::gem)
      .Field("objRewarded", &ItemDailyReward::objRewarded)
      .Field("objClaim", &ItemDailyReward::objClaim);
  // The private isClaim and shownSeconds are not listed, being run state that ShowUI sets as it
  // fills the popup. OnX2Rewarded is not listed either, since OnX2Reward binds it directly as the
  // video's callback.
  r.Add<DailyRewardPopup>("DailyRewardPopup")
      .Base<BasePopup>()
      .Field("objClose", &DailyRewardPopup::objClose)
      .Field("objClaim", &DailyRewardPopup::objClaim)
      .Field("items", &DailyRewardPopup::items)
      .Field("gold", &DailyRewardPopup::gold)
      .Field("gem", &DailyRewardPopup::gem)
      .Field("txtNextReward", &DailyRewardPopup::txtNextReward)
      .Method("OnClose", &DailyRewardPopup::OnClose)
      .Method("OnX2Reward", &DailyRewardPopup::OnX2Reward);
  r.Add<PushNotificationManager>("PushNotificationManager");
}
