// The local notification service: channels that group the application's notifications, and
// notifications scheduled for a local wall-clock time, once or repeating, shown when they fall
// due and kept as shown until the application cancels them.
//
// Two pieces:
// - LocalNotifications, the interface the game calls.
// - ProfileNotifications, the implementation of the desktop build: it keeps its state in a small
//   JSON file of the profile (notification_file.h) and, while the game runs, shows what falls
//   due as an information line of the engine log, for a player to read.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/device_clock.h"

namespace services {

// A date and time as the local wall clock shows it, to the second, without a zone. A repeating
// notification keeps its wall-clock hour across changes of the zone's offset.
struct WallTime {
  int64_t seconds = 0;  // since 1970-01-01 00:00:00 on the wall clock

  static WallTime Of(const LocalTime& t) { return {t.LocalSeconds()}; }
  std::string ToString() const;  // "2024-03-15 10:00:05"
  friend auto operator<=>(const WallTime&, const WallTime&) = default;
};

// The wall times the service accepts: 0001-01-01 00:00:00 to 9999-12-31 23:59:59.
inline constexpr int64_t kEarliestWallSeconds = -62'135'596'800;
inline constexpr int64_t kLatestWallSeconds = 253'402'300'799;
bool IsValidWallTime(WallTime t);
// Parses the form that ToString writes; nullopt for anything else or a date that does not exist.
std::optional<WallTime> ParseWallTime(const std::string& text);

// How strongly a channel's notifications interrupt (the service's scale).
enum class NotificationImportance { None = 0, Low = 2, Default = 3, High = 4 };
const char* ImportanceName(NotificationImportance importance);  // "none", "low", ...

// How much a notification shows on a locked screen (the service's scale).
enum class LockScreenVisibility { Secret = -1, Private = 0, Public = 1 };
const char* LockScreenName(LockScreenVisibility visibility);  // "secret", "private", "public"

struct NotificationChannel {
  std::string id;
  std::string name;         // shown to the player in the system's settings
  std::string description;  // likewise
  NotificationImportance importance = NotificationImportance::Default;
  bool bypassesDoNotDisturb = false;
  bool showsBadge = false;
  bool lights = false;
  bool vibrates = false;
  std::vector<int64_t> vibrationPattern;  // milliseconds, off and on in turn; empty: none
  LockScreenVisibility lockScreen = LockScreenVisibility::Private;
  friend bool operator==(const NotificationChannel&, const NotificationChannel&) = default;
};

// What the game sends.
struct NotificationRequest {
  std::string channel;  // id of a registered channel
  std::string title;
  std::string text;
  std::string largeIcon;      // resource name of the picture beside the text; empty: none
  WallTime firstFire;         // when it is first shown
  int64_t repeatSeconds = 0;  // then every so many seconds of wall-clock time; 0: shown once
  friend bool operator==(const NotificationRequest&, const NotificationRequest&) = default;
};

// The longest repeat interval accepted: ten years of days.
inline constexpr int64_t kLongestRepeatSeconds = 3650 * kSecondsPerDay;

struct ScheduledNotification {
  int id = 0;
  NotificationRequest request;
  WallTime nextFire;  // the next showing; firstFire until the first one
  friend bool operator==(const ScheduledNotification&, const ScheduledNotification&) = default;
};

// A notification that fell due: on a phone, the one in the notification tray.
struct ShownNotification {
  int id = 0;  // of the scheduled notification; a repeat replaces the earlier showing
  std::string channel;
  std::string title;
  std::string text;
  std::string largeIcon;
  WallTime shownAt;  // the wall time of the showing
  friend bool operator==(const ShownNotification&, const ShownNotification&) = default;
};

class LocalNotifications {
 public:
  virtual ~LocalNotifications() = default;

  // Registers a channel, replacing one with the same id. False (logged) when refused: an empty
  // id, or the change could not be kept.
  virtual bool AddChannel(const NotificationChannel& channel) = 0;
  // Schedules a notification and returns its id (> 0, never reused). 0 (logged) when refused:
  // an unknown channel, a first fire time outside the accepted range, a repeat interval below 0
  // or beyond kLongestRepeatSeconds, or the change could not be kept.
  virtual int Send(const NotificationRequest& request) = 0;
  // Removes every scheduled and every shown notification of the application; channels stay.
  // False (logged) when the change could not be kept: then nothing is removed.
  virtual bool CancelAll() = 0;

  virtual std::vector<NotificationChannel> Channels() const = 0;
  virtual std::vector<ScheduledNotification> Scheduled() const = 0;  // by id
  virtual std::vector<ShownNotification> Shown() const = 0;          // oldest showing first
  // The most recent showing that is not cancelled, for a toast; nothing when there is none.
  virtual std::optional<ShownNotification> LatestShown() const = 0;
};

// Everything the service keeps.
struct NotificationState {
  int nextId = 1;  // the id the next Send returns
  std::vector<NotificationChannel> channels;
  std::vector<ScheduledNotification> scheduled;
  std::vector<ShownNotification> shown;
  friend bool operator==(const NotificationState&, const NotificationState&) = default;
};

class ProfileNotifications final : public LocalNotifications {
 public:
  // Keeps the state in `file`; an empty name keeps it in memory only.
  explicit ProfileNotifications(std::string file);

  // Reads the file. A missing file is an empty state. A damaged or foreign one is refused: the
  // error (with the path and the reason) is logged, the file is moved aside to <file>.damaged
  // for inspection, and the state is empty. False when the file was refused.
  bool Load();

  // Shows every notification that has fallen due by `now`: logs it (information level), keeps
  // it as shown and moves a repeating one to its next time after `now` (a time missed several
  // times is shown once); a one-off one leaves the schedule. Allocates nothing when nothing is
  // due.
  void Update(WallTime now);
  // How many showings this object has made; a toast compares it with the count it saw last.
  uint64_t ShowCount() const { return showCount_; }

  bool AddChannel(const NotificationChannel& channel) override;
  int Send(const NotificationRequest& request) override;
  bool CancelAll() override;
  std::vector<NotificationChannel> Channels() const override { return state_.channels; }
  std::vector<ScheduledNotification> Scheduled() const override { return state_.scheduled; }
  std::vector<ShownNotification> Shown() const override { return state_.shown; }
  std::optional<ShownNotification> LatestShown() const override;

  const std::string& File() const { return file_; }

 private:
  // Writes `next` and adopts it; on a failed write logs `what` and keeps the current state.
  bool Commit(NotificationState next, const char* what);
  void FindEarliest();

  std::string file_;
  NotificationState state_;
  WallTime earliest_{kLatestWallSeconds};  // earliest nextFire, to skip idle frames cheaply
  uint64_t showCount_ = 0;
};

}  // namespace services
