// `quarrimo notifications [--data-dir DIR]`: lists the reminder channels and the scheduled and
// shown notifications kept in a profile, without starting the game or changing the profile.
//
// The listing (texts in double quotes with JSON escapes, so a record never breaks its line; the
// fields of a line are separated by two blanks):
//   Notifications of DIR/notifications.json
//   Channels: N
//     id "ID"  name "..."  importance high  lock screen private  options none  description "..."
//   Scheduled: N
//     #ID  channel "ID"  first DATE TIME  next DATE TIME  repeat R  title "..."  text "..."
//   Shown: N
//     #ID  channel "ID"  shown DATE TIME  title "..."  text "..."
// DATE TIME is the local wall time, "2024-03-15 10:00:05"; next is the coming showing (first
// until the first one); R is "every 86400 s", or "never" for a one-off notification; options
// lists what is on ("badge,lights,vibration") or says "none".
#pragma once

#include <iosfwd>
#include <string>

#include "platform/services/local_notifications.h"

// The listing's lines after the heading.
std::string FormatNotificationListing(const services::NotificationState& state);

// Lists the notifications of the profile in `dataDir` (empty: the default folder). Returns the
// exit code: 0, or 1 when the file is damaged (then the message goes to `err` and the listing
// shows nothing, as the game would start).
int ListNotifications(const std::string& dataDir, std::ostream& out, std::ostream& err);
