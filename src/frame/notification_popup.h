// A short notice ("Coming soon") that closes itself 1.5 s of game time after it was opened.
#pragma once

#include <string>

#include "frame/popup.h"
#include "platform/engine/routine.h"
#include "platform/engine/tracked.h"
#include "platform/engine/ui/text_label.h"

class NotificationPopup : public Popup<NotificationPopup> {
 public:
  static constexpr const char* kResourceName = "NotificationPopup";

  engine::Ref<engine::TextLabel> txtMessage;

  // Opens the notice with this message.
  static void Show(std::string message);
  // Scale-in, the message, then the auto-close routine. A second Show does not extend the
  // first close: each Show starts its own timer, and the first to end closes the notice.
  void Init() override;
  // The auto-close routine: 1.5 s of game time, then Dissmiss. It stops with the popup.
  engine::Routine OnClose();

 private:
  std::string message;
};
