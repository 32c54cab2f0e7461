/*
 * Opens the one shared notice, hands it the message and starts its timed close.
 */
#include "frame/notification_popup.h"

#include <utility>

namespace {
constexpr double kShowSeconds = 1.5;
}

void NotificationPopup::Show(std::string message) {
  NotificationPopup* popup = Open();
  if (!popup) return;
  popup->message = std::move(message);
  // Init copies the message into the label, so the message must be stored first.
  popup->Init();
}

void NotificationPopup::Init() {
  BasePopup::Init();
  if (engine::TextLabel* label = txtMessage.Get()) label->text = message;
  RunRoutine(OnClose());
}

engine::Routine NotificationPopup::OnClose() {
  co_await engine::WaitSeconds{kShowSeconds};
  Dissmiss();
}
