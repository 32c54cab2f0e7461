// The in-world item bar: one slot per item of the player's list that has some left, slots
// pooled by the item's position in the list.
//
// The HUD owns it: the world scene puts an ItemBar on the bar's object with its three
// references, and WorldHud's LoadInventory() override calls ItemBar::LoadInventory(), so the
// rows (after a purchase or a pick) and the world hooks (world ready, a consumed unit) that
// call the HUD's LoadInventory() refresh the bar.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/field_codec.h"
#include "platform/engine/tracked.h"

class ItemBar : public engine::Component {
 public:
  engine::Ref<engine::Object> objUI;                // root of the bar; shown on every refresh
  engine::Ref<engine::Object> objContentInventory;  // the container of the slots
  engine::TemplateRef itemInventory;                // slot template, with no purchase panel

  // Rebuilds the bar from the player's item list.
  void LoadInventory();
};
