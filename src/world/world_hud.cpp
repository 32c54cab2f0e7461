/*
 * Adds the game's buttons, ads and saving to the engine's default UI, whose own step runs first in
 * each lifecycle override except OnDestroying. The frame step drives the autosave, and the end of
 * the HUD makes a closing save of whatever is still unsaved. An ad offer arrives as an event,
 * waits behind a loading overlay and ends in the pause popup, with or without an ad shown.
 */
#include "world/world_hud.h"

#include "ads/ads_manager.h"
#include "economy/inventory_popup.h"
#include "economy/mission_popup.h"
#include "economy/shop_popup.h"
#include "engagement/daily_reward_popup.h"
#include "frame/ilog.h"
#include "frame/notification_popup.h"
#include "frame/pause_popup.h"
#include "platform/engine/log.h"
#include "world/settings_popup.h"
#include "world/worlds_popup.h"

namespace {
constexpr double kOverlaySeconds = 2.0;
constexpr int kVideoGems = 2;
}  // namespace

void WorldHud::InitUi() {
  DefaultWorldUi::InitUi();
  if (AdsManager* ads = AdsManager::Instance.Get()) {
    ads->ShowBanner(0);
    ads->isShowAds = true;
    ads->timeShowAds = 0;
  }
}

void WorldHud::OnEnabled() {
  DefaultWorldUi::OnEnabled();
  // Bound from the same method and object as in OnDisabled, which takes this subscription back.
  AdsManager::EventShowAds.Subscribe(engine::Callback::Bind<&WorldHud::OnShow>(this));
}

void WorldHud::OnDisabled() {
  DefaultWorldUi::OnDisabled();
  AdsManager::EventShowAds.Unsubscribe(engine::Callback::Bind<&WorldHud::OnShow>(this));
  // A sequence waiting behind the overlay stops with the HUD; its overlay must not outlast it.
  if (objLoadingAds) objLoadingAds->SetActive(false);
}

void WorldHud::OnFrame() {
  DefaultWorldUi::OnFrame();
  if (voxel::WorldSession* s = Session().get()) autosave_.Frame(*s, *this);
}

voxel::SaveResult WorldHud::CloseSave() {
  voxel::WorldSession* s = Session().get();
  if (!s || !s->Unsaved()) return {true, {}};
  // The world that is open is the one saved: the name was once fixed, and a second world's
  // work went into the first.
  const std::string name = s->saveFileName;
  const std::string reply = ExecuteConsoleCommand("Save " + name);
  // The console answers in text, so success is read from the session: once nothing is unsaved the
  // save worked, and otherwise the reply becomes the error.
  if (!s->Unsaved()) return {true, {}};
  return {false, reply};
}

void WorldHud::OnDestroying() {
  // The closing save comes before the base class is torn down, since it needs the session and the
  // console command.
  if (voxel::SaveResult r = CloseSave(); !r) {
    engine::Log::Error("the world " + (Session() ? Session()->saveFileName : std::string()) +
                       " was not saved as the game ended: " + r.error);
  }
  ILog::LogDebug("SaveGame");
  DefaultWorldUi::OnDestroying();
}

void WorldHud::OnDailyReward() {
  DailyRewardPopup::Show();
}
void WorldHud::OnMission() {
  MissionPopup::Show();
}
void WorldHud::OnSpin() {
  NotificationPopup::Show("Coming soon");
}
void WorldHud::OnAddGold() {
  ShopPopup::Show();
}
void WorldHud::OnAddGem() {
  ShopPopup::Show();
}
void WorldHud::OnPause() {
  PausePopup::Show();
}
void WorldHud::OnBack() {}
void WorldHud::OnInventory() {
  InventoryPopup::Show();
}
void WorldHud::OnSettings() {
  SettingsPopup::Show();
}
void WorldHud::OnWorlds() {
  WorldsPopup::Show();
}

void WorldHud::OnWatchVideo() {
  if (AdsManager* ads = AdsManager::Instance.Get()) ads->ShowRewardVideo(&RewardWatchedVideo);
}

void WorldHud::RewardWatchedVideo() {
  if (AdsManager* ads = AdsManager::Instance.Get()) ads->AddGem(kVideoGems);
}

void WorldHud::InterstitialClosed() {
  // The ad manager is told first, then the game pauses; the pause comes even if the manager is
  // gone.
  if (AdsManager* ads = AdsManager::Instance.Get()) ads->OnCallEvent("complete_event");
  PausePopup::Show();
}

void WorldHud::OnShow() {
  RunRoutine(DelayShowAds());
}

engine::Routine WorldHud::DelayShowAds() {
  if (objLoadingAds) objLoadingAds->SetActive(true);
  co_await engine::WaitSeconds{kOverlaySeconds};
  if (objLoadingAds) objLoadingAds->SetActive(false);
  // Looked up after the wait, because the manager may have gone in those two seconds.
  AdsManager* ads = AdsManager::Instance.Get();
  if (!ads || !ads->isCheckAvailablePopup()) co_return;
  // False means no ad was shown, so the pause popup opens here; otherwise InterstitialClosed opens
  // it when the ad closes.
  if (!ads->ShowPopupAds(&InterstitialClosed)) PausePopup::Show();
}

void WorldHud::LoadInventory() {
  if (ItemBar* bar = itemBar.Get()) bar->LoadInventory();
}

int WorldHud::ItemInSlot(int slot) const {
  const ItemBar* bar = itemBar.Get();
  // Without an item bar the slot reads as -1.
  return bar ? bar->ItemInSlot(slot) : -1;
}
