/*
 * Registers AdsManager and its ad settings and state with the engine's registry, pairing each
 * listed field with a text name.
 */
#include "ads/ads_manager.h"
#include "platform/engine/registry.h"

// The cast on spinData makes the member pointer's class AdsManager, which matters if the member is
// declared in a base class.
void RegisterAdsTypes() {
  engine::Registry::Get()
      .Add<AdsManager>("AdsManager")
      .Field("spinData", static_cast<SpinData AdsManager::*>(&AdsManager::spinData))
      .Field("isTestAds", &AdsManager::isTestAds)
      .Field("banners", &AdsManager::banners)
      .Field("popups", &AdsManager::popups)
      .Field("videos", &AdsManager::videos)
      .Field("bannersTest", &AdsManager::bannersTest)
      .Field("popupsTest", &AdsManager::popupsTest)
      .Field("videosTest", &AdsManager::videosTest)
      .Field("indexBanner", &AdsManager::indexBanner)
      .Field("indexPopup", &AdsManager::indexPopup)
      .Field("indexVideo", &AdsManager::indexVideo)
      .Field("isAds", &AdsManager::isAds)
      .Field("isShowAds", &AdsManager::isShowAds)
      .Field("timeShowAds", &AdsManager::timeShowAds)
      .Field("appKey", &AdsManager::appKey);
}
