/*
 * Schedules two repeating local notifications from the first frame of the one manager that
 * survives. OnCreate settles which instance that is and checks the services it needs; OnFirstFrame
 * then asks CheckPushNotification whether this start is the first of its day, registers both
 * channels, and turns the local time into delays. Send converts each delay into an absolute moment
 * and hands the request over. The day of the last scheduling lives in the preference store, so the
 * decision holds across starts.
 */
#include "engagement/push_notification_manager.h"

#include <cassert>

#include "frame/ilog.h"
#include "platform/engine/log.h"
#include "platform/engine/preference_store.h"
#include "platform/engine/runtime.h"
#include "platform/services/device_clock.h"
#include "platform/services/local_notifications.h"
#include "platform/services/platform_services.h"

namespace {

// The spelling is part of the stored key: with another one, existing profiles would read as never
// scheduled.
constexpr const char* kDayKey = "notificaiton";  // day of the month of the last scheduling
// The whole date (yyyymmdd) beside it: the day of the month alone takes a start a month later
// for a second start on the same day.
constexpr const char* kDateKey = "notificaiton_date";
// A request refers to its channel by id, so registering and sending must use the same constant.
constexpr const char* kChannel10h = "quarrimo_id_10";
constexpr const char* kChannel19h = "quarrimo_id_8";
constexpr const char* kLargeIcon = "app_icon";
constexpr int64_t kRepeat = services::kSecondsPerDay;

services::NotificationChannel ReminderChannel(const char* id, const char* name) {
  services::NotificationChannel c;
  c.id = id;
  c.name = name;
  c.description = "Generic notifications";
  c.importance = services::NotificationImportance::High;
  c.lockScreen = services::LockScreenVisibility::Private;
  return c;  // every other option stays off
}

}  // namespace

ReminderDelays DelaysFromStart(int hour, int minute) {
  const int64_t h = hour, m = minute;
  const int64_t today10 = (10 - h) * 3600 - 60 * m;
  const int64_t today19 = (19 - h) * 3600 - 60 * m;
  // 122400 is 34 hours, 10:00 tomorrow counted from today's midnight; 154800 is 43 hours, 19:00
  // tomorrow. A start at 14:20 gives 122400 - 50400 - 1200 = 70800, which is 19 h 40 min.
  const int64_t tomorrow10 = 122400 - 3600 * h - 60 * m;
  const int64_t tomorrow19 = 154800 - 3600 * h - 60 * m;
  // Up to 9:59 both of today's times are still ahead: 9:30 gives 1800 and 34200, and 9:59 still
  // leaves 60 seconds to the first.
  if (h <= 9) return {today10, today19};
  if (h == 10 || h >= 19) return {tomorrow10, tomorrow19};
  return {tomorrow10, today19};
}

void PushNotificationManager::OnCreate() {
  // The first manager wins; a later copy destroys its own object and leaves Instance alone.
  if (PushNotificationManager* live = Instance.Get(); live && live != this) {
    Rt().Destroy(&Owner());
    return;
  }
  services::PlatformServices* platform = services::Of(Rt());
  // The order matters: && stops at the first failure, so the platform pointer is tested before its
  // members are read.
  const bool complete = Needs(Rt().Prefs(), "preference store") &&
                        Needs(platform, "platform services") &&
                        Needs(platform->clock, "device clock") &&
                        Needs(platform->notifications, "local notifications");
  // Leaving here keeps Instance unset, which makes OnFirstFrame return before it touches the null
  // pointers.
  if (!complete) return;
  prefs_ = Rt().Prefs();
  platform_ = platform;
  Instance.Reset(this);
  Rt().KeepAcrossScenes(&Owner());
}

void PushNotificationManager::OnFirstFrame() {
  // A copy on its way out still gets this hook before its destruction completes.
  if (Instance.Get() != this) return;
  if (!CheckPushNotification()) return;
  // Both channels are registered before any request names them.
  CreateNotification10h();
  CreateNotification8h();
  const services::LocalTime now = platform_->clock->Now();
  ILog::LogDebug("Hour: " + std::to_string(now.hour));
  // Only hour and minute go in, while Send adds the delay to the full current time: a start at
  // 9:30:45 first shows at 10:00:45.
  const ReminderDelays delays = DelaysFromStart(now.hour, now.minute);
  SendNotification10h(delays.at10h);
  SendNotification8h(delays.at19h);
}

bool PushNotificationManager::CheckPushNotification() {
  assert(prefs_ && platform_ && "PushNotificationManager used while inert");
  engine::PreferenceStore* prefs = prefs_;
  services::LocalNotifications* service = platform_->notifications;
  const services::LocalTime now = platform_->clock->Now();
  // 7 March 2024 becomes 20240307. A start on 7 April has the same day of the month but gives
  // 20240407, so it counts as a new day.
  const int date = now.year * 10000 + now.month * 100 + now.day;
  service->CancelAll();
  // A profile from before the date key counts by the day of the month alone.
  const bool sameDay = now.day == prefs->GetInt(kDayKey, 0) &&
                       (!prefs->HasKey(kDateKey) || prefs->GetInt(kDateKey, 0) == date);
  if (sameDay) return false;
  // Both keys are written together, as the same-day test reads both. A fresh profile reads day 0,
  // which no date has, so it always schedules.
  prefs->SetInt(kDayKey, now.day);
  prefs->SetInt(kDateKey, date);
  return true;
}

void PushNotificationManager::CreateNotification10h() {
  platform_->notifications->AddChannel(ReminderChannel(kChannel10h, "gravelmoor10"));
}

void PushNotificationManager::CreateNotification8h() {
  platform_->notifications->AddChannel(ReminderChannel(kChannel19h, "gravelmoor"));
}

void PushNotificationManager::SendNotification10h(int64_t fireTime) {
  Send(kChannel10h, txtPushTitle10h, txtPushContent10h, fireTime);
}

void PushNotificationManager::SendNotification8h(int64_t fireTime) {
  Send(kChannel19h, txtPushTitle19h, txtPushContent19h, fireTime);
}

void PushNotificationManager::Send(const char* channel, const std::string& title,
                                   const std::string& text, int64_t fireTime) {
  assert(platform_ && "PushNotificationManager used while inert");
  services::LocalNotifications* service = platform_->notifications;
  const services::WallTime now = services::WallTime::Of(platform_->clock->Now());
  ILog::LogDebug("FireTime: " + std::to_string(fireTime));
  // Checked before adding: a far-off fireTime would overflow the sum.
  if (fireTime > services::kLatestWallSeconds - now.seconds ||
      fireTime < services::kEarliestWallSeconds - now.seconds) {
    engine::Log::Warning("PushNotificationManager: " + std::to_string(fireTime) +
                         " s from now is beyond the calendar");
    // Only this reminder is dropped; the other has its own call and its own range check.
    return;
  }
  services::NotificationRequest request;
  request.channel = channel;
  request.title = title;
  request.text = text;
  request.largeIcon = kLargeIcon;
  // The delay becomes a fixed moment here, and the daily repeat counts on from it.
  request.firstFire = services::WallTime{now.seconds + fireTime};
  request.repeatSeconds = kRepeat;
  service->Send(request);
}
