/*
 * Exercises the wall time text form and a notification schedule that is kept in a file. A channel
 * must be added before Send accepts a request for it; Update, given the current wall time, shows
 * what is due. Changes are written to the file, so a restart is simulated by building another
 * ProfileNotifications on the same path and calling Load. The fixture gives each test its own
 * directory and an empty log, which matters because showings and refusals are checked through that
 * shared log.
 */
#include "platform/services/local_notifications.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "platform/services/notification_file.h"

namespace services {
namespace {

namespace fs = std::filesystem;

WallTime At(const char* text) {
  auto t = ParseWallTime(text);
  EXPECT_TRUE(t.has_value()) << text;
  return t.value_or(WallTime{});
}

// Binary mode keeps the bytes as they are, which the before-and-after comparisons need. A file
// that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(WallTime, WritesAndReadsItsOneForm) {
  for (const char* text : {"0001-01-01 00:00:00", "1969-12-31 23:59:59", "1970-01-01 00:00:00",
                           "2024-02-29 12:34:56", "9999-12-31 23:59:59"}) {
    auto t = ParseWallTime(text);
    ASSERT_TRUE(t) << text;
    EXPECT_EQ(t->ToString(), text);
    EXPECT_TRUE(IsValidWallTime(*t));
  }
  EXPECT_EQ(At("1970-01-02 00:00:01").seconds, 86401);
  EXPECT_EQ(At("0001-01-01 00:00:00").seconds, kEarliestWallSeconds);
  EXPECT_EQ(At("9999-12-31 23:59:59").seconds, kLatestWallSeconds);
  // The form is exact, so a T for the space, a one-digit month or a trailing blank is enough for a
  // refusal. The last text has a sign where a digit belongs, which a general number reader would
  // accept as 24.
  for (const char* bad : {"2023-02-29 00:00:00", "2024-03-15T10:00:05", "2024-3-15 10:00:05",
                          "2024-03-15 24:00:00", "2024-03-15 10:60:00", "0000-12-31 10:00:00",
                          "2024-03-15 10:00:05 ", "", "+024-03-15 10:00:05"}) {
    EXPECT_FALSE(ParseWallTime(bad)) << bad;
  }
}

class ProfileNotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::Clear();
    char pattern[] = "/tmp/quarrimo-notify-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array and
    // not a literal.
    dir_ = mkdtemp(pattern);
    file_ = (dir_ / kNotificationFileName).string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  static NotificationChannel Channel(const std::string& id) {
    NotificationChannel c;
    c.id = id;
    c.name = id + " name";
    c.description = "Reminders";
    c.importance = NotificationImportance::High;
    return c;
  }
  // Requests go to the channel "daily", so a test must add that channel first. A repeat of 0 means
  // that the notification is shown once.
  static NotificationRequest Request(const char* firstFire, int64_t repeat,
                                     const std::string& text = "Come back") {
    return {"daily", "Quarrimo", text, "app_icon", At(firstFire), repeat};
  }

  // The set-aside copies of the file, by name (oldest first within one second).
  std::vector<std::string> Copies() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (name.rfind(std::string(kNotificationFileName) + ".damaged-", 0) == 0) {
        names.push_back(name);
      }
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  std::string file_;
};

TEST_F(ProfileNotificationsTest, KeepsChannelsAndScheduleAcrossRestartsWithFreshIds) {
  NotificationChannel fancy = Channel("fancy");
  fancy.importance = NotificationImportance::Low;
  fancy.bypassesDoNotDisturb = fancy.showsBadge = fancy.lights = fancy.vibrates = true;
  fancy.vibrationPattern = {0, 250, 100, 250};
  fancy.lockScreen = LockScreenVisibility::Secret;
  {
    ProfileNotifications n(file_);
    // A missing file is no error: Load succeeds with nothing in it. A file that exists but is
    // empty is refused, as the damaged-file test shows.
    ASSERT_TRUE(n.Load());
    ASSERT_TRUE(n.AddChannel(Channel("daily")));
    ASSERT_TRUE(n.AddChannel(fancy));
    EXPECT_EQ(n.Send(Request("2024-03-15 10:00:05", kSecondsPerDay)), 1);
    NotificationRequest once = Request("2024-03-15 12:00:00", 0, "Once \"quoted\"\nand wrapped");
    once.channel = "fancy";
    EXPECT_EQ(n.Send(once), 2);
    // Registering again replaces the channel in place.
    NotificationChannel renamed = Channel("daily");
    renamed.name = "Daily reminders";
    ASSERT_TRUE(n.AddChannel(renamed));
  }
  ProfileNotifications again(file_);
  ASSERT_TRUE(again.Load());
  ASSERT_EQ(again.Channels().size(), 2u);
  EXPECT_EQ(again.Channels()[0].name, "Daily reminders");
  EXPECT_EQ(again.Channels()[1], fancy);
  ASSERT_EQ(again.Scheduled().size(), 2u);
  EXPECT_EQ(again.Scheduled()[0].id, 1);
  EXPECT_EQ(again.Scheduled()[0].request, Request("2024-03-15 10:00:05", kSecondsPerDay));
  EXPECT_EQ(again.Scheduled()[0].nextFire, At("2024-03-15 10:00:05"));
  EXPECT_EQ(again.Scheduled()[1].request.text, "Once \"quoted\"\nand wrapped");
  // Ids go on from the file, also past a cancel.
  EXPECT_EQ(again.Send(Request("2024-03-16 10:00:00", 0)), 3);
  ASSERT_TRUE(again.CancelAll());
  // The cancelled id 3 is not given out again, although nothing is scheduled any more.
  EXPECT_EQ(again.Send(Request("2024-03-16 10:00:00", 0)), 4);
  EXPECT_TRUE(Copies().empty());
}

TEST_F(ProfileNotificationsTest, ShowsWhatFallsDueOnceAndMovesRepeatsToTheirNextTime) {
  ProfileNotifications n(file_);
  n.AddChannel(Channel("daily"));
  ASSERT_EQ(n.Send(Request("2024-03-15 10:00:05", kSecondsPerDay)), 1);
  ASSERT_EQ(n.Send({"daily", "Break", "Line one\nline two", "", At("2024-03-15 10:30:00"), 0}), 2);

  n.Update(At("2024-03-15 10:00:04"));
  EXPECT_EQ(n.ShowCount(), 0u);
  EXPECT_FALSE(n.LatestShown());
  EXPECT_EQ(engine::Log::Count(), 0u);

  n.Update(At("2024-03-15 10:00:05"));
  ASSERT_EQ(n.ShowCount(), 1u);
  ASSERT_TRUE(n.LatestShown());
  EXPECT_EQ(n.LatestShown()->id, 1);
  EXPECT_EQ(n.LatestShown()->text, "Come back");
  EXPECT_EQ(n.Scheduled()[0].nextFire, At("2024-03-16 10:00:05"));
  n.Update(At("2024-03-15 10:20:00"));
  EXPECT_EQ(n.ShowCount(), 1u) << "shown once per due time";

  n.Update(At("2024-03-15 10:30:00"));
  EXPECT_EQ(n.LatestShown()->id, 2);
  ASSERT_EQ(n.Scheduled().size(), 1u) << "a one-off notification leaves the schedule";
  std::vector<engine::LogEntry> log = engine::Log::Entries();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].level, engine::LogLevel::Info);
  EXPECT_EQ(log[0].message, "Notification: Quarrimo: Come back");
  EXPECT_EQ(log[1].message, "Notification: Break: Line one line two") << "one line per showing";

  // Three days away: one showing, not three, and the next time is after now.
  n.Update(At("2024-03-18 12:00:00"));
  // The times missed on the 16th, 17th and 18th count as one showing, the third after the first
  // daily one and the break. The repeat moves by whole days to the first time after now, so it
  // keeps 10:00:05 and lands on the 19th.
  EXPECT_EQ(n.ShowCount(), 3u);
  EXPECT_EQ(n.Scheduled()[0].nextFire, At("2024-03-19 10:00:05"));
  ASSERT_EQ(n.Shown().size(), 2u) << "a repeat replaces its earlier showing";
  // The new showing of id 1 stands behind id 2, so the list follows the order of showing and not
  // of ids.
  EXPECT_EQ(n.Shown()[0].id, 2);
  EXPECT_EQ(n.Shown()[1].id, 1);
  EXPECT_EQ(n.Shown()[1].shownAt, At("2024-03-18 12:00:00"));

  // What was shown, and when the repeat is next due, survive a restart.
  ProfileNotifications again(file_);
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.Shown(), n.Shown());
  EXPECT_EQ(again.Scheduled(), n.Scheduled());
  again.Update(At("2024-03-18 12:00:01"));
  // ShowCount covers the showings made by this object; the two loaded from the file are not added.
  EXPECT_EQ(again.ShowCount(), 0u);
}

TEST_F(ProfileNotificationsTest, CancelAllRemovesScheduledAndShownAndKeepsChannels) {
  ProfileNotifications n(file_);
  n.AddChannel(Channel("daily"));
  n.Send(Request("2024-03-15 10:00:00", kSecondsPerDay));
  n.Send(Request("2024-03-15 19:00:00", kSecondsPerDay));
  n.Update(At("2024-03-15 11:00:00"));
  ASSERT_EQ(n.Shown().size(), 1u);
  // At 11:00 the 10:00 reminder has been shown and the 19:00 one still waits, so this one call has
  // both lists to clear.
  ASSERT_TRUE(n.CancelAll());
  EXPECT_TRUE(n.Scheduled().empty());
  EXPECT_TRUE(n.Shown().empty());
  EXPECT_FALSE(n.LatestShown());
  EXPECT_EQ(n.Channels().size(), 1u);
  n.Update(At("2024-03-16 20:00:00"));
  EXPECT_TRUE(n.Shown().empty());
  ProfileNotifications again(file_);
  ASSERT_TRUE(again.Load());
  EXPECT_TRUE(again.Scheduled().empty());
  EXPECT_TRUE(again.Shown().empty());
  EXPECT_EQ(again.Channels().size(), 1u);
}

TEST_F(ProfileNotificationsTest, RefusesBadRequestsAndKeepsNothingOfThem) {
  ProfileNotifications n(file_);
  EXPECT_FALSE(n.AddChannel(Channel("")));
  ASSERT_TRUE(n.AddChannel(Channel("daily")));
  const std::string before = ReadFile(file_);
  NotificationRequest unknown = Request("2024-03-15 10:00:00", 0);
  unknown.channel = "weekly";
  NotificationRequest tooLate = Request("2024-03-15 10:00:00", 0);
  tooLate.firstFire.seconds = kLatestWallSeconds + 1;
  NotificationRequest tooEarly = Request("2024-03-15 10:00:00", 0);
  tooEarly.firstFire.seconds = kEarliestWallSeconds - 1;
  for (const NotificationRequest& bad :
       {unknown, tooLate, tooEarly, Request("2024-03-15 10:00:00", -1),
        Request("2024-03-15 10:00:00", kLongestRepeatSeconds + 1)}) {
    engine::Log::Clear();
    // Ids start at 1, which leaves 0 free to mean that nothing was scheduled.
    EXPECT_EQ(n.Send(bad), 0);
    EXPECT_TRUE(engine::Log::Contains("notifications: refused"));
  }
  EXPECT_TRUE(n.Scheduled().empty());
  // Since nextId is part of the file, equal bytes also show that the refused requests used up no
  // id.
  EXPECT_EQ(ReadFile(file_), before);
  // A repeat that would run past the calendar's end stops there instead of breaking the file.
  NotificationRequest last = Request("9999-12-31 23:00:00", kSecondsPerDay);
  ASSERT_GT(n.Send(last), 0);
  n.Update(At("9999-12-31 23:30:00"));
  // The next time would be 23:00 on 1 January 10000, beyond kLatestWallSeconds, so after its
  // showing the reminder leaves the schedule as a one-off would, and the file can still be loaded.
  EXPECT_TRUE(n.Scheduled().empty());
  ProfileNotifications again(file_);
  EXPECT_TRUE(again.Load());
}

// A file whose ids have run out (nextId at the int limit) still schedules the next day's
// reminders: once nothing is scheduled or shown, no id is in use and they start over.
TEST_F(ProfileNotificationsTest, IdsStartOverOnceTheyRunOutAndNoneIsInUse) {
  {
    ProfileNotifications n(file_);
    ASSERT_TRUE(n.AddChannel(Channel("daily")));
    ASSERT_EQ(n.Send(Request("2024-03-15 10:00:00", 0)), 1);
  }
  std::string text = ReadFile(file_);
  const size_t at = text.find("\"nextId\": 2");
  ASSERT_NE(at, std::string::npos) << text;
  // The 11 characters are exactly the text searched for above, and its value becomes the largest
  // 32-bit int.
  text.replace(at, 11, "\"nextId\": 2147483647");
  std::ofstream(file_, std::ios::binary | std::ios::trunc) << text;
  ProfileNotifications n(file_);
  ASSERT_TRUE(n.Load());
  // The limit itself is not given out as an id, and starting over at 1 would clash with the
  // reminder still scheduled, so Send refuses.
  EXPECT_EQ(n.Send(Request("2024-03-16 10:00:00", 0)), 0) << "id 1 is still scheduled";
  ASSERT_TRUE(n.CancelAll());
  EXPECT_EQ(n.Send(Request("2024-03-16 10:00:00", 0)), 1);
  EXPECT_EQ(n.Send(Request("2024-03-16 19:00:00", 0)), 2);
  ProfileNotifications again(file_);
  EXPECT_TRUE(again.Load());
  EXPECT_EQ(again.Scheduled().size(), 2u);
}

TEST_F(ProfileNotificationsTest, AFailedWriteLeavesTheStateAsItWas) {
  std::ofstream(dir_ / "plain-file") << "x";
  // A path below a regular file cannot be created by any user, so the write fails even where
  // permissions would not stop it.
  ProfileNotifications n((dir_ / "plain-file" / kNotificationFileName).string());
  EXPECT_FALSE(n.AddChannel(Channel("daily")));
  EXPECT_TRUE(n.Channels().empty());
  EXPECT_TRUE(engine::Log::Contains("notifications: could not keep the channel"));
}

TEST_F(ProfileNotificationsTest, ADamagedFileIsRefusedSetAsideAndTreatedAsEmpty) {
  // A valid file to break in different ways.
  ProfileNotifications good(file_);
  good.AddChannel(Channel("daily"));
  good.Send(Request("2024-03-15 10:00:05", kSecondsPerDay));
  // This update puts an entry into the shown list, which the last row of the table needs.
  good.Update(At("2024-03-15 10:00:05"));
  const std::string valid = ReadFile(file_);
  // Changes the first match and reports a text that is not found. Without that report, a change in
  // the file's format would leave the content valid and the row would no longer break anything.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = valid;
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
  };
  // The rows go from unreadable text through the wrong kind of file to single bad values. 200000
  // opening brackets must end in an error rather than exhaust the stack. nextId 1 is refused
  // because id 1 is in use and ids must stay below nextId. 18446744073709551615 is 2^64 - 1, which
  // would turn into -1 as a signed 64-bit number, so it must be reported as out of range like the
  // -5.
  struct Case {
    std::string content;
    const char* reason;
  } cases[] = {
      {"", "not valid JSON"},
      {valid.substr(0, valid.size() / 2), "not valid JSON"},
      {std::string(200000, '['), "not valid JSON"},
      {"[]", "not a JSON object"},
      {replaced("quarrimo-notifications", "other-game"), "not a notification file"},
      {replaced("\"version\": 1", "\"version\": 2"), "written by a newer version"},
      {replaced("\"nextId\": 2", "\"nextId\": 0"), "nextId is out of range"},
      {replaced("\"nextId\": 2", "\"nextId\": 1"), "scheduled[0].id is not below nextId"},
      {replaced("\"importance\": 4", "\"importance\": 1"), "channels[0].importance is not one"},
      {replaced("\"lockScreen\": 0", "\"lockScreen\": 7"), "channels[0].lockScreen is out of"},
      {replaced("\"title\": \"Quarrimo\"", "\"title\": 5"), "scheduled[0].title is not a text"},
      {replaced("\"firstFire\": \"2024-03-15", "\"firstFire\": \"2024-02-30"),
       "scheduled[0].firstFire is not a date and time"},
      {replaced("\"repeatSeconds\": 86400", "\"repeatSeconds\": -5"),
       "scheduled[0].repeatSeconds is out of range"},
      {replaced("\"repeatSeconds\": 86400", "\"repeatSeconds\": 18446744073709551615"),
       "scheduled[0].repeatSeconds is out of range"},
      {replaced("\"shownAt\"", "\"when\""), "shown[0].shownAt is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // Several rows expect the same reason, so without clearing the log a row could pass on the
    // message of an earlier one.
    engine::Log::Clear();
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << c.content;
    ProfileNotifications n(file_);
    EXPECT_FALSE(n.Load());
    EXPECT_TRUE(engine::Log::Contains("refused " + file_ + ": " + c.reason))
        << (engine::Log::Count() ? engine::Log::Entries().back().message : "no log line");
    EXPECT_TRUE(n.Channels().empty());
    EXPECT_TRUE(n.Scheduled().empty());
    EXPECT_TRUE(n.Shown().empty());
    // Kept for inspection, each under a name of its own.
    const std::vector<std::string> copies = Copies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadFile(dir_ / copies[0]), c.content);
    // Removing the copy lets the next row expect exactly one again.
    fs::remove(dir_ / copies[0]);
    // The next change writes a fresh, valid file.
    ASSERT_TRUE(n.AddChannel(Channel("daily")));
    ProfileNotifications again(file_);
    EXPECT_TRUE(again.Load());
    EXPECT_EQ(again.Channels().size(), 1u);
  }
  // The valid file itself loads.
  std::ofstream(file_, std::ios::binary | std::ios::trunc) << valid;
  // Loading the unchanged text shows that the base was good, so each refusal above came from the
  // row's own content.
  ProfileNotifications n(file_);
  EXPECT_TRUE(n.Load());
  EXPECT_EQ(n.Shown().size(), 1u);
}

}  // namespace
}  // namespace services
