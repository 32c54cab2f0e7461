// The two daily reminders: at the first start of a calendar day the manager schedules a
// notification for 10:00 and one for 19:00 local time, each repeating every day; a later start
// on the same day removes all of the application's notifications instead.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/component.h"

namespace engine {
class PreferenceStore;
}
namespace services {
struct PlatformServices;
}

// Seconds from a start at hour:minute (local) to the first 10:00 and 19:00 reminders. The
// seconds of the minute are not subtracted, and a start at 10:xx puts 19:00 on the next day.
struct ReminderDelays {
  int64_t at10h = 0;
  int64_t at19h = 0;
  friend bool operator==(const ReminderDelays&, const ReminderDelays&) = default;
};
ReminderDelays DelaysFromStart(int hour, int minute);

class PushNotificationManager : public engine::Component {
 public:
  // The surviving manager. NOTE: without a preference store, a device clock or the local
  // notifications a manager logs once at creation, does not become Instance and stays inert.
  static inline engine::Ref<PushNotificationManager> Instance;

  // True when reminders are to be scheduled now: the first start of this calendar day. Either
  // way it first cancels every notification of the application, so reminders never pile up.
  bool CheckPushNotification();
  void CreateNotification10h();                // registers the channel of the 10:00 reminder
  void CreateNotification8h();                 // registers the channel of the 19:00 reminder
  void SendNotification10h(int64_t fireTime);  // fireTime: seconds from now to the first showing
  void SendNotification8h(int64_t fireTime);   // likewise, for the 19:00 reminder

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;

 private:
  void Send(const char* channel, const std::string& title, const std::string& text,
            int64_t fireTime);

  // Checked at creation (store, clock, notifications); null while the manager is inert.
  engine::PreferenceStore* prefs_ = nullptr;
  services::PlatformServices* platform_ = nullptr;
  std::string txtPushTitle10h = "Quarrimo";
  std::string txtPushContent10h = "To enjoy the full Gravelmoor experience";
  std::string txtPushTitle19h = "Quarrimo";
  std::string txtPushContent19h = "Create, explore and survive!";
};
