// The game's in-world HUD over the world engine's default UI: the buttons that open the
// popups, the rewarded-video button, the loading-ad overlay before a paced interstitial, the
// item bar, and the banner, offer timer and save around the world scene's life.
#pragma once

#include "economy/item_bar.h"
#include "platform/engine/routine.h"
#include "platform/voxel/default_world_ui.h"
#include "platform/voxel/world_saves.h"
#include "platform/voxel/world_session.h"
#include "world/world_autosave.h"

class WorldHud : public voxel::DefaultWorldUi {
 public:
  engine::Ref<ItemBar> itemBar;  // the quick item bar (its slots, container and template)

  // The running world's HUD, or nullptr.
  static WorldHud* Current() { return dynamic_cast<WorldHud*>(voxel::WorldUi::Current()); }

  void OnDailyReward();
  void OnMission();
  void OnSpin();
  void OnAddGold();
  void OnAddGem();
  void OnWatchVideo();
  void OnPause();
  void OnBack();
  void OnInventory();
  void OnSettings();  // the settings popup (a key on desktop)
  void OnWorlds();    // the worlds popup
  void OnShow();      // subscriber of the ad manager's offers: the paced-interstitial sequence

  void LoadInventory() override;  // refreshes the item bar
  int ItemInSlot(int slot) const override;

  // The closing save: the open world under its own name through the console's Save, when it
  // changed since it was last saved (ok, and nothing written, otherwise).
  voxel::SaveResult CloseSave();
  WorldAutosave& Autosave() { return autosave_; }

 protected:
  void InitUi() override;  // the default UI's part, then the banner and the offer timer
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFrame() override;       // the autosave
  void OnDestroying() override;  // the closing save

 private:
  WorldAutosave autosave_;
  engine::Routine DelayShowAds();
  // The two fixed callbacks handed to the ad manager; they capture nothing.
  static void RewardWatchedVideo();
  static void InterstitialClosed();
};
