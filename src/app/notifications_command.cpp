/*
 * Prints the notifications stored in a profile as plain text, reading them straight from the
 * notification file. `ListNotifications` works out the file's path, reads it into a state and
 * writes a heading, followed by what `FormatNotificationListing` makes of that state. The
 * formatter depends on nothing but the state passed in, so it can be used without a file.
 */
#include "app/notifications_command.h"

#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/profile.h"
#include "platform/services/notification_file.h"

namespace {

// The `replace` handler swaps invalid UTF-8 for the replacement character; with the default one,
// `dump` would throw on such text.
std::string Quoted(const std::string& s) {
  return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string Options(const services::NotificationChannel& c) {
  std::string out;
  auto add = [&](bool on, const char* name) {
    if (!on) return;
    if (!out.empty()) out += ",";
    out += name;
  };
  add(c.bypassesDoNotDisturb, "bypasses-do-not-disturb");
  add(c.showsBadge, "badge");
  add(c.lights, "lights");
  add(c.vibrates, "vibration");
  if (!c.vibrationPattern.empty()) {
    std::string pattern;
    // Joins the steps with slashes, since commas already separate the options: 0, 250 and 100
    // become "pattern=0/250/100".
    for (int64_t ms : c.vibrationPattern)
      pattern += (pattern.empty() ? "" : "/") + std::to_string(ms);
    add(true, ("pattern=" + pattern).c_str());
  }
  return out.empty() ? "none" : out;
}

}  // namespace

std::string FormatNotificationListing(const services::NotificationState& state) {
  std::ostringstream out;
  out << "Channels: " << state.channels.size() << "\n";
  for (const auto& c : state.channels) {
    out << "  id " << Quoted(c.id) << "  name " << Quoted(c.name) << "  importance "
        << services::ImportanceName(c.importance) << "  lock screen "
        << services::LockScreenName(c.lockScreen) << "  options " << Options(c) << "  description "
        << Quoted(c.description) << "\n";
  }
  out << "Scheduled: " << state.scheduled.size() << "\n";
  for (const auto& s : state.scheduled) {
    const auto& r = s.request;
    out << "  #" << s.id << "  channel " << Quoted(r.channel) << "  first "
        << r.firstFire.ToString() << "  next " << s.nextFire.ToString() << "  repeat ";
    // A repeat of zero or less counts as a one-off.
    if (r.repeatSeconds > 0) {
      out << "every " << r.repeatSeconds << " s";
    } else {
      out << "never";
    }
    out << "  title " << Quoted(r.title) << "  text " << Quoted(r.text) << "\n";
  }
  out << "Shown: " << state.shown.size() << "\n";
  for (const auto& s : state.shown) {
    out << "  #" << s.id << "  channel " << Quoted(s.channel) << "  shown " << s.shownAt.ToString()
        << "  title " << Quoted(s.title) << "  text " << Quoted(s.text) << "\n";
  }
  return out.str();
}

int ListNotifications(const std::string& dataDir, std::ostream& out, std::ostream& err) {
  const std::string dir = dataDir.empty() ? DefaultDataDir() : dataDir;
  const std::string file = dir + "/" + services::kNotificationFileName;
  services::NotificationState state;
  std::string why;
  const auto read = services::ReadNotificationFile(file, state, &why);
  int code = 0;
  if (read == services::NotificationFileRead::Damaged) {
    err << "quarrimo: refused " << file << ": " << why << "\n";
    // Drops whatever was filled in before the damage was found, so the listing below prints three
    // zero counts.
    state = {};
    code = 1;
  }
  out << "Notifications of " << file
      << (read == services::NotificationFileRead::Missing ? " (no file yet)" : "") << "\n"
      << FormatNotificationListing(state);
  return code;
}
