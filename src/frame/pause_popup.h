// The pause popup: a panel with a resume button; no content of its own.
#pragma once

#include "frame/popup.h"

class PausePopup : public Popup<PausePopup> {
 public:
  static constexpr const char* kResourceName = "PausePopup";
};
