/*
 * Converts the whole notification state to JSON text and back, and moves that text to and from a
 * file. Writing builds one document from the state and hands the text to the engine's atomic file
 * writer. Reading goes the other way: bytes, JSON document, then a checked state, where the first
 * problem ends the parse with a message naming the member at fault. The result reaches the caller
 * only when everything has passed, so a failed read leaves the caller's state as it was. Member
 * names and number ranges appear on both sides and must be changed together.
 */
#include "platform/services/notification_file.h"

#include <cstring>
#include <filesystem>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/engine/atomic_file.h"

namespace services {

namespace {

using nlohmann::json;
using ordered = nlohmann::ordered_json;  // the file lists members in a reading order

// Written into the file and compared exactly on reading, before the version is looked at. Changing
// it makes existing files be refused.
constexpr const char* kFormat = "quarrimo-notifications";

// The nested braces become a JSON object because each inner pair begins with a string. Enums are
// stored as their numeric values, so renumbering an enumerator changes the meaning of files
// already written.
ordered ChannelToJson(const NotificationChannel& c) {
  return {{"id", c.id},
          {"name", c.name},
          {"description", c.description},
          {"importance", static_cast<int>(c.importance)},
          {"bypassesDoNotDisturb", c.bypassesDoNotDisturb},
          {"showsBadge", c.showsBadge},
          {"lights", c.lights},
          {"vibrates", c.vibrates},
          {"vibrationPattern", c.vibrationPattern},
          {"lockScreen", static_cast<int>(c.lockScreen)}};
}

// Times are stored as wall-clock text without a zone, in the form that ParseWallTime reads back.
// The request's members are laid flat beside id and nextFire rather than nested.
ordered ScheduledToJson(const ScheduledNotification& s) {
  const NotificationRequest& r = s.request;
  return {{"id", s.id},
          {"channel", r.channel},
          {"title", r.title},
          {"text", r.text},
          {"largeIcon", r.largeIcon},
          {"firstFire", r.firstFire.ToString()},
          {"repeatSeconds", r.repeatSeconds},
          {"nextFire", s.nextFire.ToString()}};
}

ordered ShownToJson(const ShownNotification& s) {
  return {{"id", s.id},     {"channel", s.channel},     {"title", s.title},
          {"text", s.text}, {"largeIcon", s.largeIcon}, {"shownAt", s.shownAt.ToString()}};
}

// Reads members of one JSON object; the first problem is kept with its path.
class Reader {
 public:
  // Keeps references to the object and the error text, so both must outlive the reader. Each
  // getter writes its output only on success; callers chain getters with short-circuiting, which
  // is what keeps a later problem from overwriting the first message.
  Reader(const json& object, std::string path, std::string& error)
      : object_(object), path_(std::move(path)), error_(error) {}

  bool Text(const char* key, std::string& out) {
    const json* v = Member(key);
    if (!v) return false;
    if (!v->is_string()) return Fail(key, "is not a text");
    out = v->get<std::string>();
    return true;
  }
  bool Flag(const char* key, bool& out) {
    const json* v = Member(key);
    if (!v) return false;
    if (!v->is_boolean()) return Fail(key, "is not true or false");
    out = v->get<bool>();
    return true;
  }
  // Accepts lo to hi inclusive. hi must not be negative: the unsigned comparison below casts it,
  // and a negative bound would turn into a huge one.
  bool Whole(const char* key, int64_t& out, int64_t lo, int64_t hi) {
    const json* v = Member(key);
    if (!v) return false;
    // True for signed and unsigned integers but not for floating-point values, so 3 passes while
    // 3.0 is refused.
    if (!v->is_number_integer()) return Fail(key, "is not a whole number");
    // A huge unsigned value does not fit int64_t; it is out of range either way.
    if (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(hi)) {
      return Fail(key, "is out of range");
    }
    const int64_t n = v->get<int64_t>();
    if (n < lo || n > hi) return Fail(key, "is out of range");
    out = n;
    return true;
  }
  // Ids must lie below nextId, since the next Send hands out nextId itself: with nextId 5, stored
  // ids 1 to 4 pass and 5 is refused. This keeps a new notification from sharing an id with a
  // stored one.
  bool Id(const char* key, int& out, int nextId) {
    int64_t n = 0;
    if (!Whole(key, n, 1, std::numeric_limits<int>::max())) return false;
    if (n >= nextId) return Fail(key, "is not below nextId");
    out = static_cast<int>(n);
    return true;
  }
  bool Time(const char* key, WallTime& out) {
    std::string s;
    if (!Text(key, s)) return false;
    auto t = ParseWallTime(s);
    if (!t) return Fail(key, "is not a date and time like 2024-03-15 10:00:05");
    out = *t;
    return true;
  }
  // Gives a pointer into the parsed document instead of a copy, valid only while that document
  // lives.
  bool Array(const char* key, const json*& out) {
    const json* v = Member(key);
    if (!v) return false;
    if (!v->is_array()) return Fail(key, "is not a list");
    out = v;
    return true;
  }
  bool Fail(const char* key, const char* what) {
    error_ = Path(key) + " " + what;
    return false;
  }

 private:
  // At the top level the path is just the key, such as "version"; inside a list item it becomes,
  // say, "channels[2].importance".
  std::string Path(const char* key) const { return path_.empty() ? key : path_ + "." + key; }
  const json* Member(const char* key) {
    auto it = object_.find(key);
    if (it == object_.end()) {
      error_ = Path(key) + " is missing";
      return nullptr;
    }
    return &*it;
  }

  const json& object_;
  std::string path_;
  std::string& error_;
};

std::string Item(const char* list, size_t i) {
  return std::string(list) + "[" + std::to_string(i) + "]";
}

// May leave c partly filled when it fails, so the caller must discard it then. The vibration
// pattern is appended to c, which therefore has to start out empty.
bool ReadChannel(const json& j, const std::string& path, NotificationChannel& c,
                 std::string& error) {
  // The comma expression stores the message, then yields false as the return value. The check
  // comes first because Reader looks up members and needs an object.
  if (!j.is_object()) return (error = path + " is not an object"), false;
  Reader r(j, path, error);
  int64_t importance = 0, lockScreen = 0;
  const json* pattern = nullptr;
  if (!r.Text("id", c.id) || !r.Text("name", c.name) || !r.Text("description", c.description) ||
      !r.Whole("importance", importance, 0, 4) ||
      !r.Flag("bypassesDoNotDisturb", c.bypassesDoNotDisturb) ||
      !r.Flag("showsBadge", c.showsBadge) || !r.Flag("lights", c.lights) ||
      !r.Flag("vibrates", c.vibrates) || !r.Array("vibrationPattern", pattern) ||
      !r.Whole("lockScreen", lockScreen, -1, 1)) {
    return false;
  }
  if (c.id.empty()) return r.Fail("id", "is empty");
  // The range check above lets 0 to 4 through, but the enum has no value 1, so the gap is closed
  // here before the cast.
  if (importance == 1) return r.Fail("importance", "is not one of 0, 2, 3, 4");
  c.importance = static_cast<NotificationImportance>(importance);
  c.lockScreen = static_cast<LockScreenVisibility>(lockScreen);
  for (size_t i = 0; i < pattern->size(); ++i) {
    const json& ms = (*pattern)[i];
    // A value above the int64_t maximum is held as unsigned and would not survive the conversion,
    // so it is refused along with negatives and non-integers.
    if (!ms.is_number_integer() || ms.get<int64_t>() < 0 ||
        (ms.is_number_unsigned() && ms.get<uint64_t>() > std::numeric_limits<int64_t>::max())) {
      // Written directly because Reader's messages name members of an object, not elements of a
      // list.
      error = path + ".vibrationPattern[" + std::to_string(i) + "] is not a whole number >= 0";
      return false;
    }
    c.vibrationPattern.push_back(ms.get<int64_t>());
  }
  return true;
}

// The && chain stops at the first bad member, leaving s partly filled. A repeatSeconds of 0, shown
// once, is valid.
bool ReadScheduled(const json& j, const std::string& path, int nextId, ScheduledNotification& s,
                   std::string& error) {
  if (!j.is_object()) return (error = path + " is not an object"), false;
  Reader r(j, path, error);
  NotificationRequest& q = s.request;
  return r.Id("id", s.id, nextId) && r.Text("channel", q.channel) && r.Text("title", q.title) &&
         r.Text("text", q.text) && r.Text("largeIcon", q.largeIcon) &&
         r.Time("firstFire", q.firstFire) &&
         r.Whole("repeatSeconds", q.repeatSeconds, 0, kLongestRepeatSeconds) &&
         r.Time("nextFire", s.nextFire);
}

bool ReadShown(const json& j, const std::string& path, int nextId, ShownNotification& s,
               std::string& error) {
  if (!j.is_object()) return (error = path + " is not an object"), false;
  Reader r(j, path, error);
  return r.Id("id", s.id, nextId) && r.Text("channel", s.channel) && r.Text("title", s.title) &&
         r.Text("text", s.text) && r.Text("largeIcon", s.largeIcon) && r.Time("shownAt", s.shownAt);
}

}  // namespace

// List order is kept as it stands in the state. The text is indented by one space per level and
// ends with a newline.
std::string NotificationStateToJson(const NotificationState& state) {
  ordered channels = ordered::array(), scheduled = ordered::array(), shown = ordered::array();
  for (const auto& c : state.channels)
    channels.push_back(ChannelToJson(c));
  for (const auto& s : state.scheduled)
    scheduled.push_back(ScheduledToJson(s));
  for (const auto& s : state.shown)
    shown.push_back(ShownToJson(s));
  ordered doc = {{"format", kFormat},      {"version", kNotificationFileVersion},
                 {"nextId", state.nextId}, {"channels", channels},
                 {"scheduled", scheduled}, {"shown", shown}};
  return doc.dump(1) + "\n";
}

// On failure out is untouched and error, when given, receives the reason.
bool ParseNotificationState(std::string_view text, NotificationState& out, std::string* error) {
  std::string why;
  auto fail = [&](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  // The last argument turns exceptions off: malformed text yields a discarded value, tested next,
  // instead of a throw.
  json doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) return fail("not valid JSON");
  if (!doc.is_object()) return fail("not a JSON object");
  Reader top(doc, "", why);
  std::string format;
  if (!top.Text("format", format)) return fail(why);
  if (format != kFormat) return fail("not a notification file (format \"" + format + "\")");
  int64_t version = 0, nextId = 0;
  if (!top.Whole("version", version, 1, std::numeric_limits<int>::max())) return fail(why);
  // Checked before the remaining members, so a file with a newer layout is reported as newer
  // rather than as missing something. Lower versions, down to 1, are read by the same code.
  if (version > kNotificationFileVersion) {
    return fail("written by a newer version (" + std::to_string(version) + ")");
  }
  if (!top.Whole("nextId", nextId, 1, std::numeric_limits<int>::max())) return fail(why);

  // Filled separately and moved to out only at the end. nextId goes in first because the id checks
  // of both notification lists depend on it.
  NotificationState state;
  state.nextId = static_cast<int>(nextId);
  const json *channels = nullptr, *scheduled = nullptr, *shown = nullptr;
  if (!top.Array("channels", channels) || !top.Array("scheduled", scheduled) ||
      !top.Array("shown", shown)) {
    return fail(why);
  }
  std::set<std::string> channelIds;
  for (size_t i = 0; i < channels->size(); ++i) {
    NotificationChannel c;
    if (!ReadChannel((*channels)[i], Item("channels", i), c, why)) return fail(why);
    if (!channelIds.insert(c.id).second) return fail(Item("channels", i) + ".id is a duplicate");
    state.channels.push_back(std::move(c));
  }
  std::set<int> ids;
  for (size_t i = 0; i < scheduled->size(); ++i) {
    ScheduledNotification s;
    if (!ReadScheduled((*scheduled)[i], Item("scheduled", i), state.nextId, s, why)) {
      return fail(why);
    }
    if (!ids.insert(s.id).second) return fail(Item("scheduled", i) + ".id is a duplicate");
    state.scheduled.push_back(std::move(s));
  }
  // Uniqueness holds within each list, not across them: a repeating notification that has been
  // shown stays scheduled, so its id may rightly appear in both.
  ids.clear();
  for (size_t i = 0; i < shown->size(); ++i) {
    ShownNotification s;
    if (!ReadShown((*shown)[i], Item("shown", i), state.nextId, s, why)) return fail(why);
    if (!ids.insert(s.id).second) return fail(Item("shown", i) + ".id is a duplicate");
    state.shown.push_back(std::move(s));
  }
  out = std::move(state);
  return true;
}

// Tells a missing file, which sets no error, from one that could not be read or parsed, which is
// Damaged with the reason. Only Loaded changes out.
NotificationFileRead ReadNotificationFile(const std::string& path, NotificationState& out,
                                          std::string* error) {
  auto damaged = [&](const std::string& why) {
    if (error) *error = why;
    return NotificationFileRead::Damaged;
  };
  std::vector<uint8_t> bytes;
  std::string why;
  bool missing = false;
  if (!engine::ReadRegularFile(path, kLargestNotificationFile, bytes, &why, &missing))
    return missing ? NotificationFileRead::Missing : damaged(why);
  // The parser gets a view of the bytes, not a copy; bytes stays alive until the call returns.
  if (!ParseNotificationState({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, out,
                              &why)) {
    return damaged(why);
  }
  return NotificationFileRead::Loaded;
}

// The text is complete in memory before the file is touched. The result and any error text come
// straight from the engine's writer.
bool WriteNotificationFile(const std::string& path, const NotificationState& state,
                           std::string* error) {
  const std::string data = NotificationStateToJson(state);
  return engine::WriteFileAtomically(path, data.data(), data.size(), error);
}

}  // namespace services
