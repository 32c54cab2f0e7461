/*
 * Checks which reminders the game schedules and shows by reading them back with the program's own
 * notifications command. RunGame plays a script at a given clock time, then RunListing runs the
 * command on the same profile folder and parses its output into a Listing. The profile carries
 * state from one run to the next, so the order of runs within a test matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/run_game.h"

namespace {

using testing_support::GameRun;
using testing_support::RunGame;
using testing_support::RunProgram;
using testing_support::TempDir;

// Field order matters: RunListing fills this by position from the regex groups. A shown reminder
// leaves next and repeat empty.
struct Reminder {
  int id = 0;
  std::string channel;
  std::string when;  // the first time of a scheduled one, the time of a shown one
  std::string next, repeat, title, text;
};

// What `quarrimo notifications` printed, read back from its lines.
struct Listing {
  int exitCode = -1;
  std::string out, err;
  std::vector<std::string> channels;  // ids
  std::vector<Reminder> scheduled, shown;
};

// Lines that fit none of the three patterns, such as the totals, are dropped without an error;
// ExpectCounts is what notices a reminder line that failed to parse.
Listing RunListing(const std::string& dataDir) {
  const GameRun run = RunProgram("notifications --data-dir '" + dataDir + "'");
  Listing l;
  l.exitCode = run.exitCode;
  l.out = run.out;
  l.err = run.err;
  static const std::regex channel(R"re(^  id "([^"]*)"  name .*$)re");
  // The repeat text holds spaces, as in "every 86400 s", so its group is lazy and ends at the
  // first place where the title part can follow.
  static const std::regex scheduled(
      R"re(^  #(\d+)  channel "([^"]*)"  first (\S+ \S+)  next (\S+ \S+)  repeat (.+?)  title "(.*)"  text "(.*)"$)re");
  static const std::regex shown(
      R"re(^  #(\d+)  channel "([^"]*)"  shown (\S+ \S+)  title "(.*)"  text "(.*)"$)re");
  std::istringstream lines(l.out);
  std::string line;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (std::regex_match(line, m, channel)) {
      l.channels.push_back(m[1]);
    } else if (std::regex_match(line, m, scheduled)) {
      l.scheduled.push_back({std::stoi(m[1]), m[2], m[3], m[4], m[5], m[6], m[7]});
    } else if (std::regex_match(line, m, shown)) {
      l.shown.push_back({std::stoi(m[1]), m[2], m[3], "", "", m[4], m[5]});
    }
  }
  return l;
}

// Checks the printed totals and the parsed lines separately, so "Scheduled: 2" with only one
// readable line still fails. The newline in each search keeps 2 from matching 20.
void ExpectCounts(const Listing& l, size_t channels, size_t scheduled, size_t shown) {
  EXPECT_NE(l.out.find("Channels: " + std::to_string(channels) + "\n"), std::string::npos) << l.out;
  EXPECT_NE(l.out.find("Scheduled: " + std::to_string(scheduled) + "\n"), std::string::npos)
      << l.out;
  EXPECT_NE(l.out.find("Shown: " + std::to_string(shown) + "\n"), std::string::npos) << l.out;
  EXPECT_EQ(l.channels.size(), channels) << l.out;
  EXPECT_EQ(l.scheduled.size(), scheduled) << l.out;
  EXPECT_EQ(l.shown.size(), shown) << l.out;
}

TEST(NotificationsEndToEnd, RemindersAreScheduledAtTheFirstStartOfADayOnly) {
  TempDir profile;
  auto first = RunGame(profile.path, "frames 2\n", "--clock 2024-03-15T08:20:05+01:00");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  Listing l = RunListing(profile.path);
  ASSERT_EQ(l.exitCode, 0) << l.err;
  ExpectCounts(l, 2, 2, 0);
  EXPECT_EQ(l.channels, (std::vector<std::string>{"quarrimo_id_10", "quarrimo_id_8"}));
  ASSERT_EQ(l.scheduled.size(), 2u);
  EXPECT_EQ(l.scheduled[0].channel, "quarrimo_id_10");
  // The minutes go to zero but the seconds of the start stay: 08:20:05 gives 10:00:05 here and
  // 19:00:05 for the other reminder.
  EXPECT_EQ(l.scheduled[0].when, "2024-03-15 10:00:05");
  EXPECT_EQ(l.scheduled[0].next, "2024-03-15 10:00:05");
  EXPECT_EQ(l.scheduled[0].repeat, "every 86400 s");
  EXPECT_EQ(l.scheduled[0].title, "Quarrimo");
  EXPECT_EQ(l.scheduled[0].text, "To enjoy the full Gravelmoor experience");
  EXPECT_EQ(l.scheduled[1].channel, "quarrimo_id_8");
  EXPECT_EQ(l.scheduled[1].when, "2024-03-15 19:00:05");
  EXPECT_EQ(l.scheduled[1].text, "Create, explore and survive!");

  // Later the same day: everything is cancelled and nothing comes back.
  auto second =
      RunGame(profile.path, "frames 2\ndump prefs\n", "--clock 2024-03-15T13:00:00+01:00");
  ASSERT_EQ(second.exitCode, 0) << second.err;
  ASSERT_EQ(second.dumps.size(), 1u) << second.out;
  EXPECT_EQ(second.dumps[0]["notificaiton"], 15);
  l = RunListing(profile.path);
  ASSERT_EQ(l.exitCode, 0) << l.err;
  ExpectCounts(l, 2, 0, 0);

  // The next day schedules the pair again, from that day's hour.
  auto third = RunGame(profile.path, "frames 2\n", "--clock 2024-03-16T12:00:00+01:00");
  ASSERT_EQ(third.exitCode, 0) << third.err;
  l = RunListing(profile.path);
  ExpectCounts(l, 2, 2, 0);
  ASSERT_EQ(l.scheduled.size(), 2u);
  // At 12:00 the ten o'clock time has passed, so that reminder moves to the 17th, while 19:00 is
  // still ahead and stays on the 16th.
  EXPECT_EQ(l.scheduled[0].when, "2024-03-17 10:00:00");
  EXPECT_EQ(l.scheduled[1].when, "2024-03-16 19:00:00");
}

TEST(NotificationsEndToEnd, AReminderThatFallsDueIsLoggedAndListedAsShown) {
  TempDir profile;
  // The clock jumps past the due time of 10:00:50 between the two pairs of frames, so the reminder
  // falls due while the game is running.
  auto run = RunGame(profile.path, "frames 2\nclock 2024-03-15T10:01:30+01:00\nframes 2\n",
                     "--clock 2024-03-15T09:59:50+01:00");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("[info] Notification: Quarrimo: To enjoy the full Gravelmoor experience"),
            std::string::npos)
      << run.err;
  Listing l = RunListing(profile.path);
  ASSERT_EQ(l.exitCode, 0) << l.err;
  ExpectCounts(l, 2, 2, 1);
  ASSERT_EQ(l.shown.size(), 1u);
  EXPECT_EQ(l.shown[0].channel, "quarrimo_id_10");
  // The shown time follows the jump to 10:01:30, not the due time 10:00:50. Keeping 16 characters
  // drops the seconds, so the check holds to the minute only.
  EXPECT_EQ(l.shown[0].when.substr(0, 16), "2024-03-15 10:01");
  // A start at 09:59:50 puts the first showing at 10:00:50; the repeat is next due a day later.
  EXPECT_EQ(l.scheduled[0].when, "2024-03-15 10:00:50");
  EXPECT_EQ(l.scheduled[0].next, "2024-03-16 10:00:50");
  EXPECT_EQ(l.scheduled[1].next, "2024-03-15 19:00:50");
}

TEST(NotificationsEndToEnd, ADamagedFileIsRefusedByTheListingAndSetAsideByTheGame) {
  TempDir profile;
  Listing none = RunListing(profile.path);
  EXPECT_EQ(none.exitCode, 0) << none.err;
  EXPECT_NE(none.out.find("(no file yet)"), std::string::npos) << none.out;
  ExpectCounts(none, 0, 0, 0);

  const std::string file = profile.path + "/notifications.json";
  // The text ends after a comma, so it cannot parse as JSON. The temporary stream closes at the
  // end of this statement, which puts the text in the file before the listing runs.
  std::ofstream(file) << "{\"format\": \"quarrimo-notifications\", \"version\": 1,";
  Listing l = RunListing(profile.path);
  EXPECT_EQ(l.exitCode, 1);
  EXPECT_NE(l.err.find("refused " + file + ": not valid JSON"), std::string::npos) << l.err;
  ExpectCounts(l, 0, 0, 0);

  auto run = RunGame(profile.path, "frames 2\n", "--clock 2024-03-15T08:20:05+01:00");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("[error] notifications: refused " + file), std::string::npos) << run.err;
  std::string asideName;
  for (const auto& e : std::filesystem::directory_iterator(profile.path)) {
    // rfind from position 0 can match only at the start of the name, so this tests the prefix and
    // leaves the rest open.
    if (e.path().filename().string().rfind("notifications.json.damaged-", 0) == 0) {
      asideName = e.path().string();
    }
  }
  ASSERT_NE(asideName, "") << "the damaged file is kept under a dated name";
  std::ifstream aside(asideName);
  std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "{\"format\": \"quarrimo-notifications\", \"version\": 1,");
  l = RunListing(profile.path);
  EXPECT_EQ(l.exitCode, 0) << l.err;
  // With the damaged file out of the way, the game has scheduled both reminders afresh.
  ExpectCounts(l, 2, 2, 0);
}

}  // namespace
