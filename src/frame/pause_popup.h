// The pause popup: a panel with a resume button and the ways on to the worlds and the
// settings, whose popups the in-world layer hands in (the frame knows none of them).
#pragma once

#include "frame/popup.h"
#include "platform/engine/callback.h"

class PausePopup : public Popup<PausePopup> {
 public:
  static constexpr const char* kResourceName = "PausePopup";

  static inline engine::Callback openSettings;  // opens the settings popup; may be empty
  static inline engine::Callback openWorlds;    // opens the worlds popup; may be empty

  // Close the pause popup and open the settings, or the worlds.
  void OnSettings() {
    Dissmiss();
    if (openSettings) openSettings();
  }
  void OnWorlds() {
    Dissmiss();
    if (openWorlds) openWorlds();
  }
};
