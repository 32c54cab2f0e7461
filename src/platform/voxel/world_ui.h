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
  // The current runtime's in-world UI (the most recently created), or empty.
  static WorldUi* Current();

  // Rows subscribe while they are enabled. Static as the item bar's contract has it: a row
  // subscribes with no world or UI at hand (the inventory popup's rows, before any HUD).
  static inline engine::Event OnSelect;
  engine::Ref<engine::Object> objLoadingAds;  // overlay shown before a paced interstitial

  virtual void LoadInventory() {}  // refreshes the item bar; the HUD overrides it
  // The list index of the item in bar slot `slot` (0 the first), or -1 for an empty slot; the
  // digit keys select through it. Here the bar shows the list from its start.
  virtual int ItemInSlot(int slot) const { return slot; }
  // Raises OnSelect when it has a subscriber.
  void UpdateSelect() {
    if (!OnSelect.Empty()) OnSelect.Invoke();
  }

 protected:
  // Becomes the world services' UI; without them the UI is never current.
  void OnCreate() override;
};

}  // namespace voxel
