/*
 * Tests that starting the game sets up two daily reminders, at 10:00 and 19:00 local time. A table
 * test checks the delay arithmetic alone; the fixture tests run the manager in a real runtime with
 * a settable clock. Each StartAt builds a new service and runtime, while the preference store and
 * the notification file carry over, so calling it twice plays two launches of one profile.
 * FreshProfile wipes both and must come before StartAt when a case needs a first launch. Results
 * are read from the service, the stored day and the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/runtime_fixture.h"
#include "engagement/engagement_types.h"
#include "engagement/push_notification_manager.h"
#include "frame/frame_types.h"
#include "frame/ilog.h"
#include "platform/engine/log.h"
#include "platform/engine/preference_store.h"
#include "platform/services/device_clock.h"
#include "platform/services/local_notifications.h"
#include "platform/services/notification_file.h"
#include "platform/services/platform_services.h"

namespace {

using services::WallTime;

constexpr const char* kManagerScene =
    R"([{"name": "PushNotificationManager", "components": [{"type": "PushNotificationManager"}]}])";

// Turns an expected local time into a WallTime. A bad literal fails the test and names the text,
// but the caller goes on with a default WallTime, because gtest's ASSERT macros cannot be used in
// a function that returns a value.
WallTime At(const char* text) {
  auto t = services::ParseWallTime(text);
  EXPECT_TRUE(t.has_value()) << text;
  return t.value_or(WallTime{});
}

// Each start is a new process: a fresh runtime and a service read back from the profile's file,
// over one preference store that lasts for the whole test.
class PushNotifications : public testing_support::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    RegisterFrameTypes();
    RegisterEngagementTypes();
    // IsDebug is static and outlives the test, so its value is saved here and put back in
    // TearDown.
    wasDebug_ = ILog::IsDebug;
    ILog::IsDebug = true;
    FreshProfile();
  }
  void TearDown() override {
    // The runtime goes first, while the clock, service and preference store it was handed still
    // exist.
    rt_.reset();
    ILog::IsDebug = wasDebug_;
    RuntimeFixture::TearDown();
  }

  void FreshProfile() {
    std::string error;
    // Replacing the store destroys the old one, to which a runtime from an earlier case still
    // points. Run no frames between this and the next StartAt.
    prefs_ = engine::PreferenceStore::Open(":memory:", &error);
    ASSERT_TRUE(prefs_) << error;
    // Removing a file that does not exist is no error, so this also works before the first start.
    std::filesystem::remove(File());
  }
  std::string File() const { return root_ + "/" + services::kNotificationFileName; }

  // Starts the game at a local time ("2024-03-15T08:20:05+01:00") and runs its first frame.
  void StartAt(const char* localTime) {
    std::string error;
    auto setting = services::ParseClockTime(localTime, &error);
    ASSERT_TRUE(setting) << error;
    clock_.Set(*setting);
    // Load has to succeed with no file too, since a fresh profile has none.
    service_ = std::make_unique<services::ProfileNotifications>(File());
    ASSERT_TRUE(service_->Load());
    platform_ = {};
    platform_.clock = &clock_;
    platform_.notifications = service_.get();
    // The clock and service are in platform_ before the runtime is made, and the preferences are
    // set before the scene loads, so the manager finds all of them on its first frame.
    MakeRuntime();
    rt().SetPrefs(prefs_.get());
    // Cleared just before the scene loads, so tests can count the exact entries of this start.
    engine::Log::Clear();
    LoadScene(kManagerScene);
    Frames(1);
  }

  void HandServices(engine::Runtime& runtime) override { runtime.SetService(&platform_); }

  services::SettableClock clock_;
  std::unique_ptr<engine::PreferenceStore> prefs_;
  std::unique_ptr<services::ProfileNotifications> service_;
  services::PlatformServices platform_;
  bool wasDebug_ = false;
};

// Delays are seconds from the start to the next 10:00 and the next 19:00. At 9:59 that is 60 and 9
// h 1 min = 32460. A start within the hour of a reminder already counts as too late for it, so
// 10:00 gives a full day, 86400.
TEST(ReminderDelays, RowsOfTheTableMeetAtTheirHours) {
  struct Case {
    int hour, minute;
    ReminderDelays delays;
  } cases[] = {
      {0, 0, {36000, 68400}},     // today 10:00 and 19:00
      {9, 59, {60, 32460}},       // last minute before 10:00
      {10, 0, {86400, 118800}},   // 10:xx: both tomorrow
      {10, 59, {82860, 115260}},  //
      {11, 0, {82800, 28800}},    // tomorrow 10:00, today 19:00
      {18, 59, {54060, 60}},      //
      {19, 0, {54000, 86400}},    // both tomorrow
      {23, 59, {36060, 68460}},   //
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DelaysFromStart(c.hour, c.minute), c.delays) << c.hour << ":" << c.minute;
  }
}

// Delays count from the whole minute, so the seconds of the start carry into the fire time:
// 08:20:05 plus 6000 s is 10:00:05. The hour is the local one whatever the offset: 15:00 at -05:00
// logs 15, not 20.
TEST_F(PushNotifications, FirstStartOfADaySchedulesBothRemindersFromItsHour) {
  struct Case {
    const char* start;
    int day, hour;
    int64_t delay10, delay19;
    const char *first10, *first19;
  } cases[] = {
      {"2024-03-15T08:20:05+01:00", 15, 8, 6000, 38400, "2024-03-15 10:00:05",
       "2024-03-15 19:00:05"},
      {"2024-03-15T10:30:00+01:00", 15, 10, 84600, 117000, "2024-03-16 10:00:00",
       "2024-03-16 19:00:00"},
      {"2024-03-15T15:00:00-05:00", 15, 15, 68400, 14400, "2024-03-16 10:00:00",
       "2024-03-15 19:00:00"},
      {"2024-03-15T20:45:00+09:00", 15, 20, 47700, 80100, "2024-03-16 10:00:00",
       "2024-03-16 19:00:00"},
      // Across the end of a leap February.
      {"2024-02-29T21:10:30Z", 29, 21, 46200, 78600, "2024-03-01 10:00:30", "2024-03-01 19:00:30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    // Without a clean profile the later 15 March cases would count as second starts of the same
    // day and schedule nothing.
    FreshProfile();
    StartAt(c.start);
    EXPECT_EQ(prefs_->GetInt("notificaiton", 0), c.day);
    const auto scheduled = service_->Scheduled();
    ASSERT_EQ(scheduled.size(), 2u);
    const services::NotificationRequest expected10{
        "quarrimo_id_10", "Quarrimo",    "To enjoy the full Gravelmoor experience",
        "app_icon",       At(c.first10), 86400};
    // The id ends in 8, yet it belongs to the 19:00 reminder.
    const services::NotificationRequest expected19{
        "quarrimo_id_8", "Quarrimo",    "Create, explore and survive!",
        "app_icon",      At(c.first19), 86400};
    EXPECT_EQ(scheduled[0].request, expected10);
    EXPECT_EQ(scheduled[1].request, expected19);
    const auto log = engine::Log::Entries();
    // Exactly three entries: the hour, then the delays in the order the reminders are scheduled.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].message, "Hour: " + std::to_string(c.hour));
    EXPECT_EQ(log[1].message, "FireTime: " + std::to_string(c.delay10));
    EXPECT_EQ(log[2].message, "FireTime: " + std::to_string(c.delay19));
  }
}

TEST_F(PushNotifications, RegistersBothChannelsAsHighWithEveryOtherOptionOff) {
  StartAt("2024-03-15T08:20:05+01:00");
  services::NotificationChannel ten;
  ten.id = "quarrimo_id_10";
  ten.name = "gravelmoor10";
  ten.description = "Generic notifications";
  ten.importance = services::NotificationImportance::High;
  ten.lockScreen = services::LockScreenVisibility::Private;
  // Copied from the first channel, so the two may differ in id and name alone. Options not set
  // here keep the struct's defaults.
  services::NotificationChannel nineteen = ten;
  nineteen.id = "quarrimo_id_8";
  nineteen.name = "gravelmoor";
  const auto channels = service_->Channels();
  ASSERT_EQ(channels.size(), 2u);
  EXPECT_EQ(channels[0], ten);
  EXPECT_EQ(channels[1], nineteen);
  // Pins the number behind High as well as its name.
  EXPECT_EQ(static_cast<int>(channels[0].importance), 4);
}

TEST_F(PushNotifications, ASecondStartOnTheSameDayCancelsEverythingAndSchedulesNothing) {
  StartAt("2024-03-15T08:20:05+01:00");
  // Two hours on is 10:20:05, past the first reminder at 10:00:05 but before the second, so
  // exactly one is shown.
  ASSERT_TRUE(clock_.Shift(2 * 3600));
  service_->Update(WallTime::Of(clock_.Now()));
  ASSERT_EQ(service_->Shown().size(), 1u) << "the 10:00 reminder has been shown";

  StartAt("2024-03-15T23:59:59+01:00");
  EXPECT_TRUE(service_->Scheduled().empty());
  EXPECT_TRUE(service_->Shown().empty());
  EXPECT_FALSE(service_->LatestShown());
  // The channels outlast the cancel and are not doubled by the second start.
  EXPECT_EQ(service_->Channels().size(), 2u);
  EXPECT_FALSE(engine::Log::Contains("FireTime"));
  EXPECT_EQ(prefs_->GetInt("notificaiton", 0), 15);
  // A separate service reads the file again, which shows that the cancel reached the disk and not
  // just memory.
  services::ProfileNotifications reread(File());
  ASSERT_TRUE(reread.Load());
  EXPECT_TRUE(reread.Scheduled().empty()) << "the cancel is kept in the profile";
}

TEST_F(PushNotifications, EachNewDayReplacesTheRemindersAlsoOnTheSameDayOfAnotherMonth) {
  // The first starts of three days, the last on the same day of the month as the one before.
  struct Step {
    const char* start;
    const char* first10;
    const char* first19;
  } steps[] = {
      {"2024-03-05T09:00:00+01:00", "2024-03-05 10:00:00", "2024-03-05 19:00:00"},
      {"2024-03-06T12:00:00+01:00", "2024-03-07 10:00:00", "2024-03-06 19:00:00"},
      {"2024-04-06T09:30:00+02:00", "2024-04-06 10:00:00", "2024-04-06 19:00:00"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.start);
    // No FreshProfile here: each start must clear the pair left by the step before, or the count
    // would grow to 4 and 6.
    StartAt(s.start);
    const auto scheduled = service_->Scheduled();
    ASSERT_EQ(scheduled.size(), 2u) << "one pair of reminders, never a pile of them";
    EXPECT_EQ(scheduled[0].request.firstFire, At(s.first10));
    EXPECT_EQ(scheduled[1].request.firstFire, At(s.first19));
  }
  // The stored day is 6 after both the second and third steps, so this number alone cannot tell 6
  // March from 6 April.
  EXPECT_EQ(prefs_->GetInt("notificaiton", 0), 6);
}

TEST_F(PushNotifications, AProfileWithOnlyTheDayOfTheMonthStillCountsASecondStart) {
  for (int storedDay : {15, 14}) {
    SCOPED_TRACE(storedDay);
    FreshProfile();
    // With nothing but the day number stored, an equal day (15) counts as a second start and
    // schedules nothing, while 14 counts as a new day and gets both reminders.
    prefs_->SetInt("notificaiton", storedDay);
    StartAt("2024-03-15T08:00:00+01:00");
    EXPECT_EQ(service_->Scheduled().size(), storedDay == 15 ? 0u : 2u);
    EXPECT_EQ(prefs_->GetInt("notificaiton", 0), 15);
  }
}

TEST_F(PushNotifications, ASecondManagerGoesWithItsObjectAndLeavesTheRemindersAlone) {
  StartAt("2024-03-15T08:20:05+01:00");
  PushNotificationManager* first = PushNotificationManager::Instance.Get();
  ASSERT_NE(first, nullptr);
  // The first manager's object lives in the kept scene, so it is still there after the next scene
  // loads.
  EXPECT_EQ(first->Owner().OwnerScene(), &rt().KeptScene());
  // The first-frame hook of the copy runs before its destruction completes.
  LoadScene(R"([{"name": "Copy", "components": [{"type": "PushNotificationManager"}]}])", "Second");
  Frames(2);
  EXPECT_EQ(Find("Copy"), nullptr);
  EXPECT_EQ(PushNotificationManager::Instance.Get(), first);
  // Had the copy run the start logic, it would have counted as a second start of the day and
  // cancelled both.
  EXPECT_EQ(service_->Scheduled().size(), 2u);
}

}  // namespace
