// The world engine's abstract in-world UI, which the game's HUD extends: the item bar's
// selection event and refresh, and the loading-ad overlay reference.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/tracked.h"

namespace voxel {

using OnselectItem = engine::Callback;  // the selected item changed

class WorldUi : public engine::Component {
 public:
  // The running world's in-world UI (the most recently created), or empty.
  static WorldUi* Current() { return current_.Get(); }

  static inline engine::Event OnSelect;       // rows subscribe while they are enabled
  engine::Ref<engine::Object> objLoadingAds;  // overlay shown before a paced interstitial

  virtual void LoadInventory() {}  // refreshes the item bar; the HUD overrides it
  // Raises OnSelect when it has a subscriber.
  void UpdateSelect() {
    if (!OnSelect.Empty()) OnSelect.Invoke();
  }

 protected:
  void OnCreate() override { current_.Reset(this); }

 private:
  static inline engine::Ref<WorldUi> current_;
};

}  // namespace voxel
