/*
 * Keeps a profile's notification channels, its scheduled notifications and those already shown,
 * and saves them to a file. Load comes first and fills state_. Later changes edit a copy of state_
 * and hand it to Commit, which writes the file before it replaces the state in memory. Update
 * takes the current time, puts due notifications on the shown list and plans their next repeat.
 * FindEarliest caches the next due time, so Update can return at once while nothing is due. With
 * an empty file name everything stays in memory.
 */
#include "platform/services/local_notifications.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "platform/engine/log.h"
#include "platform/engine/set_aside.h"
#include "platform/services/notification_file.h"

namespace services {

namespace {

// Subtracts 1 when an inexact quotient is negative, so times before 1970 fall on the right day:
// FloorDiv(-1, 86400) is -1.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Texts from the file reach the log: a control character there would forge or break lines.
std::string OneLine(const std::string& s) {
  // Bytes from 0x80 up are kept, so UTF-8 text survives; the unsigned cast is what stops them from
  // comparing below 0x20 where char is signed.
  std::string out = s;
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return out;
}

}  // namespace

// --- Wall time ---------------------------------------------------------------------------------

std::string WallTime::ToString() const {
  const int64_t days = FloorDiv(seconds, kSecondsPerDay);
  const int64_t inDay = seconds - days * kSecondsPerDay;
  const CivilDate d = CivilFromDays(days);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day,
                static_cast<int>(inDay / 3600), static_cast<int>(inDay / 60 % 60),
                static_cast<int>(inDay % 60));
  return buf;
}

bool IsValidWallTime(WallTime t) {
  return t.seconds >= kEarliestWallSeconds && t.seconds <= kLatestWallSeconds;
}

std::optional<WallTime> ParseWallTime(const std::string& text) {
  // Exactly "YYYY-MM-DD hh:mm:ss".
  static constexpr char kShape[] = "dddd-dd-dd dd:dd:dd";
  if (text.size() != sizeof kShape - 1) return std::nullopt;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return std::nullopt;
  }
  // std::stoi cannot throw here, because the loop above has let only digits through at these
  // places.
  auto num = [&](size_t at, size_t len) { return std::stoi(text.substr(at, len)); };
  const int year = num(0, 4), month = num(5, 2), day = num(8, 2);
  const int hour = num(11, 2), minute = num(14, 2), second = num(17, 2);
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
      hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  return WallTime{DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 +
                  second};
}

const char* ImportanceName(NotificationImportance importance) {
  switch (importance) {
    case NotificationImportance::None:
      return "none";
    case NotificationImportance::Low:
      return "low";
    case NotificationImportance::Default:
      return "default";
    case NotificationImportance::High:
      return "high";
  }
  // Reached only by a value outside the enumeration, such as one cast from a number.
  return "unknown";
}

const char* LockScreenName(LockScreenVisibility visibility) {
  switch (visibility) {
    case LockScreenVisibility::Secret:
      return "secret";
    case LockScreenVisibility::Private:
      return "private";
    case LockScreenVisibility::Public:
      return "public";
  }
  return "unknown";
}

// --- The profile's notifications ---------------------------------------------------------------

ProfileNotifications::ProfileNotifications(std::string file) : file_(std::move(file)) {}

bool ProfileNotifications::Load() {
  state_ = {};
  // An empty name means memory only. Update does not look at earliest_ while nothing is scheduled,
  // so it needs no refresh here.
  if (file_.empty()) return true;
  std::string why;
  // Read into a separate object, so a damaged file cannot leave half its contents in state_.
  NotificationState read;
  switch (ReadNotificationFile(file_, read, &why)) {
    case NotificationFileRead::Missing:
      break;
    case NotificationFileRead::Loaded:
      state_ = std::move(read);
      break;
    case NotificationFileRead::Damaged: {
      // Dated, so that a second damage does not replace the copy of the first.
      std::string error;
      const std::filesystem::path aside = engine::SetFileAside(file_, "damaged", &error);
      engine::Log::Error("notifications: refused " + file_ + ": " + why +
                         (aside.empty() ? "; it stays where it is (" + error + ")"
                                        : "; it was moved to " + aside.string()) +
                         "; starting with no notifications");
      FindEarliest();
      return false;
    }
  }
  FindEarliest();
  return true;
}

void ProfileNotifications::FindEarliest() {
  earliest_ = WallTime{kLatestWallSeconds};
  for (const auto& s : state_.scheduled)
    earliest_ = std::min(earliest_, s.nextFire);
}

// Writes first and replaces state_ only on success, so after a failed write memory still holds
// what it held before. Without a file name it cannot fail.
bool ProfileNotifications::Commit(NotificationState next, const char* what) {
  if (!file_.empty()) {
    std::string why;
    if (!WriteNotificationFile(file_, next, &why)) {
      engine::Log::Error(std::string("notifications: could not ") + what + ": " + why);
      return false;
    }
  }
  state_ = std::move(next);
  FindEarliest();
  return true;
}

bool ProfileNotifications::AddChannel(const NotificationChannel& channel) {
  if (channel.id.empty()) {
    engine::Log::Warning("notifications: a channel needs an id");
    return false;
  }
  NotificationState next = state_;
  // A channel whose id is already known is replaced, not added a second time.
  auto it = std::find_if(next.channels.begin(), next.channels.end(),
                         [&](const NotificationChannel& c) { return c.id == channel.id; });
  if (it != next.channels.end()) {
    if (*it == channel) return true;  // the usual case at every start: nothing to write
    *it = channel;
  } else {
    next.channels.push_back(channel);
  }
  return Commit(std::move(next), "keep the channel");
}

int ProfileNotifications::Send(const NotificationRequest& request) {
  const bool known =
      std::any_of(state_.channels.begin(), state_.channels.end(),
                  [&](const NotificationChannel& c) { return c.id == request.channel; });
  const char* refusal = nullptr;
  if (!known) {
    refusal = "its channel is not registered";
  } else if (!IsValidWallTime(request.firstFire)) {
    refusal = "its first time is outside the years 1 to 9999";
  } else if (request.repeatSeconds < 0 || request.repeatSeconds > kLongestRepeatSeconds) {
    refusal = "its repeat interval is below 0 or longer than ten years";
  } else if (state_.nextId == std::numeric_limits<int>::max() &&
             !(state_.scheduled.empty() && state_.shown.empty())) {
    // At the largest int, nextId++ would overflow; with both lists empty the code below restarts
    // at 1 instead.
    refusal = "no ids are left";
  }
  if (refusal) {
    engine::Log::Warning("notifications: refused \"" + OneLine(request.title) + "\" on channel \"" +
                         OneLine(request.channel) + "\": " + refusal);
    return 0;
  }
  NotificationState next = state_;
  // With nothing scheduled or shown no id is in use, so the ids start over rather than run out.
  if (next.nextId == std::numeric_limits<int>::max()) next.nextId = 1;
  // Taken from the copy, so a failed write does not use up the id.
  const int id = next.nextId++;
  next.scheduled.push_back({id, request, request.firstFire});
  return Commit(std::move(next), "keep the notification") ? id : 0;
}

bool ProfileNotifications::CancelAll() {
  if (state_.scheduled.empty() && state_.shown.empty()) return true;
  NotificationState next = state_;
  // Only the two lists are emptied; the channels stay registered and the ids go on counting.
  next.scheduled.clear();
  next.shown.clear();
  return Commit(std::move(next), "cancel the notifications");
}

std::optional<ShownNotification> ProfileNotifications::LatestShown() const {
  if (state_.shown.empty()) return std::nullopt;
  // Update appends at the end, also for a repeat, so the last entry is the newest.
  return state_.shown.back();
}

void ProfileNotifications::Update(WallTime now) {
  if (state_.scheduled.empty() || now < earliest_) return;
  NotificationState next = state_;
  std::vector<ScheduledNotification> stay;
  for (ScheduledNotification& s : next.scheduled) {
    // A time equal to now counts as due.
    if (s.nextFire > now) {
      stay.push_back(std::move(s));
      continue;
    }
    const NotificationRequest& r = s.request;
    // Drops the earlier showing of a repeating notification, so its id has one entry and that
    // entry moves to the end.
    std::erase_if(next.shown, [&](const ShownNotification& n) { return n.id == s.id; });
    next.shown.push_back({s.id, r.channel, r.title, r.text, r.largeIcon, now});
    ++showCount_;
    engine::Log::Info("Notification: " + (r.title.empty() ? "" : OneLine(r.title) + ": ") +
                      OneLine(r.text));
    if (r.repeatSeconds > 0) {
      // Missed times are skipped: the player sees one reminder, not a pile of them.
      const int64_t missed = (now.seconds - s.nextFire.seconds) / r.repeatSeconds + 1;
      // With nextFire 100, a repeat of 60 and now 250, missed is 150 / 60 + 1 = 3 and the next
      // time is 280, the first one later than now.
      s.nextFire.seconds += missed * r.repeatSeconds;
      // What is not moved to stay leaves the schedule: notifications without a repeat, and those
      // whose next time would pass the year 9999.
      if (IsValidWallTime(s.nextFire)) stay.push_back(std::move(s));
    }
  }
  next.scheduled = std::move(stay);
  // Passes a copy, since next is still needed when the write fails.
  if (!Commit(next, "keep what was shown")) {
    // The showings happened; keep them in memory so they are not shown again every frame.
    state_ = std::move(next);
    FindEarliest();
  }
}

}  // namespace services
