// The in-world item bar: one slot per item of the player's list that has some left, slots
// pooled by the item's position in the list. The bar shows a window of `slotCount` of them in
// one row, the selected item and its neighbours; the whole list is the inventory popup's.
//
// The HUD owns it: the world scene puts an ItemBar on the bar's object with its three
// references, and WorldHud's LoadInventory() override calls ItemBar::LoadInventory(), so the
// rows (after a purchase or a pick) and the world hooks (world ready, a consumed unit) that
// call the HUD's LoadInventory() refresh the bar.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/field_codec.h"
#include "platform/engine/tracked.h"

class ItemBar : public engine::Component {
 public:
  engine::Ref<engine::Object> objUI;                // root of the bar; shown on every refresh
  engine::Ref<engine::Object> objContentInventory;  // the container of the slots
  engine::TemplateRef itemInventory;                // slot template, with no purchase panel
  int slotCount = 9;                                // slots shown at once

  // Rebuilds the bar from the player's item list.
  void LoadInventory();
  // The list index of the item in slot `slot` (0 the leftmost) since the last refresh, or -1
  // for a slot that shows nothing.
  int ItemInSlot(int slot) const;

 private:
  // Keeps the window where it was unless the selected item lies outside it, then moves it just
  // far enough; hides the slots outside it.
  void ShowWindow();

  struct Listed {
    int32_t index;         // in the player's list
    engine::Object* slot;  // its slot, valid during a refresh
  };
  std::vector<Listed> listed_;   // the items with some left, in list order
  std::vector<int32_t> window_;  // list index per shown slot
  size_t first_ = 0;             // place in listed_ of the leftmost shown slot
};
