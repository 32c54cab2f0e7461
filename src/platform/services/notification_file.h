// The file in which the desktop build keeps its local notifications: notifications.json in the
// profile folder, written whole each time (temporary file, sync, rename, folder sync), so a crash
// leaves either the old or the new file.
//
// Format (a JSON object; every member is required):
//   {"format": "quarrimo-notifications", "version": 1, "nextId": 3,
//    "channels":  [{"id", "name", "description", "importance" (0, 2, 3, 4),
//                   "bypassesDoNotDisturb", "showsBadge", "lights", "vibrates",
//                   "vibrationPattern" ([ms, ...]), "lockScreen" (-1, 0, 1)}],
//    "scheduled": [{"id", "channel", "title", "text", "largeIcon",
//                   "firstFire" ("2024-03-15 10:00:05"), "repeatSeconds", "nextFire"}],
//    "shown":     [{"id", "channel", "title", "text", "largeIcon", "shownAt"}]}
// Ids are unique within a list and below nextId. Anything else is a damaged file.
#pragma once

#include <string>
#include <string_view>

#include "platform/services/local_notifications.h"

namespace services {

inline constexpr const char* kNotificationFileName = "notifications.json";
inline constexpr int kNotificationFileVersion = 1;
// Larger files are refused unread: the service never keeps that much.
inline constexpr size_t kLargestNotificationFile = 1 << 20;

std::string NotificationStateToJson(const NotificationState& state);
// False with a message naming the first bad member ("scheduled[1].title is not a text").
bool ParseNotificationState(std::string_view text, NotificationState& out, std::string* error);

enum class NotificationFileRead { Missing, Loaded, Damaged };
// Reads and checks the file; `error` says why it was Damaged (or could not be read, which also
// counts as Damaged).
NotificationFileRead ReadNotificationFile(const std::string& path, NotificationState& out,
                                          std::string* error);
// Replaces the file atomically; false with the reason on failure, the old file untouched.
bool WriteNotificationFile(const std::string& path, const NotificationState& state,
                           std::string* error);

}  // namespace services
