#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <string>

#include "common/aside_copies.h"
#include "common/game_fixture.h"
#include "economy/money.h"
#include "engagement/daily_records.h"
#include "engagement/daily_reward_popup.h"
#include "engagement/day_clock.h"
#include "engagement/packed_date.h"
#include "platform/engine/log.h"
#include "platform/engine/ui/text_label.h"

namespace {

using services::LocalTime;

// Reads a time with its zone offset. Text that does not parse fails the test and gives a default
// time, so the empty result is not dereferenced.
LocalTime Local(const std::string& text) {
  auto setting = services::ParseClockTime(text);
  EXPECT_TRUE(setting) << text;
  if (!setting) return {};
  return services::MakeLocalTime(setting->utcSeconds, setting->nanosecond,
                                 setting->utcOffsetSeconds);
}

// The stored text of a day marker at that local time.
std::string Marker(const std::string& localText) {
  return ToJson(NextDay(PackLocalTime(Local(localText)))).dump();
}

// Gives the stored text of a gift record. The wrapped argument is the third member, which is set
// when the cycle starts over at day 0.
std::string Gift(int day, bool received, bool wrapped = false) {
  return ToJson(DailyGift(day, received, wrapped)).dump();
}

TEST(PackedDate, LocalTimeIsStoredAsTheUtcTickCountWithBit63Set) {
  // 09:30 at +02:00 is 07:30 UTC, which is 638460846000000000 ticks of 100 ns since 0001-01-01.
  // Setting bit 63 of a signed 64-bit value takes 2^63 away from that, hence the negative number.
  EXPECT_EQ(Marker("2024-03-15T09:30:00+02:00"), R"({"time":-8584911190854775808})");
  // The same instant written in another zone packs the same.
  EXPECT_EQ(PackLocalTime(Local("2024-03-15T07:30:00Z")),
            PackLocalTime(Local("2024-03-15T09:30:00+02:00")));
}

TEST(PackedDate, UnpacksUnderTheReadingClocksZone) {
  struct Case {
    const char* packed;   // local time that was packed
    const char* reading;  // the clock that unpacks it (only its zone matters)
    const char* expect;   // local time read back
  } cases[] = {
      {"2024-03-15T09:30:00+02:00", "2030-01-01T00:00:00+02:00", "2024-03-15T09:30:00+02:00"},
      {"2024-03-15T09:30:00.1234567+02:00", "2030-01-01T00:00:00+02:00",
       "2024-03-15T09:30:00+02:00"},
      {"2024-03-15T09:30:00+02:00", "2030-01-01T00:00:00-05:00", "2024-03-15T02:30:00-05:00"},
      {"2023-12-31T23:59:59+00:00", "2030-01-01T00:00:00+01:00", "2024-01-01T00:59:59+01:00"},
      // Before 0001-01-01 in UTC: wrapped into 62 bits on packing and back on unpacking.
      {"0001-01-01T01:00:00+02:00", "2030-01-01T00:00:00+02:00", "0001-01-01T01:00:00+02:00"},
      // Read back before 0001-01-01 local: one day of ticks is added.
      {"0001-01-01T00:30:00+00:00", "2030-01-01T00:00:00-05:00", "0001-01-01T19:30:00-05:00"},
  };
  // In the last row 00:30 UTC read at -05:00 falls four and a half hours before the first
  // representable day, and adding 24 hours gives 19:30. In the row that crosses New Year, one hour
  // of offset moves the date into 2024.
  for (const Case& c : cases) {
    services::SettableClock reading(*services::ParseClockTime(c.reading));
    LocalTime local = Local(c.packed);
    LocalTime back = UnpackLocalTime(PackLocalTime(local), reading);
    EXPECT_EQ(back.ToString(), c.expect) << c.packed << " read at " << c.reading;
  }
  // The text form compared above shows no fraction, so the part below a second is checked here:
  // .1234567 s is 1234567 ticks, or 123456700 ns, and no tick may be lost.
  LocalTime withTicks = Local("2024-03-15T09:30:00.1234567+02:00");
  services::SettableClock sameZone(*services::ParseClockTime("2030-01-01T00:00:00+02:00"));
  EXPECT_EQ(UnpackLocalTime(PackLocalTime(withTicks), sameZone).nanosecond, 123456700);
}

class DayClock : public testing_support::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    UseRealTemplate("Popups/Mask");
    UseRealTemplate("Popups/DailyRewardPopup");
  }

  // Starts the game on a stored state, runs the daily check and lets its second pass.
  void StartAndCheck() {
    LoadGame();
    Frames(1);
    Ads().CheckShowDailyReward();
    // Passes the one-second delay of the check with a small margin.
    Seconds(1.1);
  }
  bool PopupOpen() { return DailyRewardPopup::Instance.Get() != nullptr; }
};

TEST_F(DayClock, FirstRunStoresFreshRecordsAndOpensTheRewardOfDayZeroOneSecondAfterTheCheck) {
  LoadGame();
  EXPECT_EQ(Stored("gift_daily"),
            R"({"day":0,"isReceived":false,"isResetDailyWhenTickFullDay":false})");
  // The fresh marker lies one day before the start, so the very first check already finds a new
  // day and opens the popup.
  EXPECT_EQ(Stored("day_reward"), Marker("2024-03-14T09:30:00+02:00")) << "one day back";
  EXPECT_EQ(Stored("spin"), "(absent)");
  EXPECT_EQ(Money::gold(), 0);
  EXPECT_EQ(Money::gem(), 0);

  Frames(1);
  const std::string gift = Stored("gift_daily");
  Ads().CheckShowDailyReward();
  // 59 frames stay just short of the second. The loop below counts how many more are needed.
  Frames(59);
  EXPECT_EQ(Stored("spin"), "(absent)") << "before the second has passed";
  EXPECT_FALSE(PopupOpen());
  int frames = 0;
  // The limit of five frames turns a check that does not run into a failed assertion instead of an
  // endless loop.
  while (Stored("spin") == "(absent)" && frames < 5) {
    Frames(1);
    ++frames;
  }
  ASSERT_LE(frames, 2) << "the check runs one second after it was asked for";
  EXPECT_EQ(Stored("spin"), R"({"isFree":true})");
  EXPECT_EQ(Stored("gift_daily"), gift) << "day 0 is unclaimed, so the cycle stays";
  EXPECT_EQ(Stored("day_reward"), ToJson(NextDay(PackLocalTime(clock_.Now()))).dump())
      << "the marker holds the moment of the check";
  ASSERT_TRUE(PopupOpen());
  EXPECT_TRUE(Find("DailyRewardPopup/Day1/Claim")->IsActive()) << "day 0 can be claimed";
  EXPECT_EQ(DailyRewardPopup::Instance->gold, 100);

  // A second world load on the same calendar day opens nothing and writes nothing.
  DailyRewardPopup::Instance->OnClose();
  Seconds(1);
  // Taken after the close has paid and marked the day, so that a difference found later can only
  // come from the second check.
  auto before = prefs_->All();
  Ads().CheckShowDailyReward();
  Seconds(1.5);
  EXPECT_FALSE(PopupOpen());
  auto after = prefs_->All();
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(before[i].text, after[i].text) << before[i].key;
    EXPECT_EQ(before[i].integer, after[i].integer) << before[i].key;
  }
}

// The cases fit a comparison field by field, where a larger year, month or day of the month makes
// a new day. 31 January to 1 February counts by its month although the day falls. From 5 February
// back to 20 January counts because 20 is above 5, while from 25 February back to 20 January no
// field is larger. On a new day a claimed gift moves on by one, an unclaimed one stays, and day 6
// or later goes back to 0 whether claimed or not.
TEST_F(DayClock, DayChangesFollowTheCalendarFieldsAndTheGiftCycle) {
  struct Case {
    const char* name;
    const char* marker;  // the last counted day
    const char* now;
    std::string gift;  // stored before
    int resetBefore;   // "reset_reward" before; 0 = absent
    bool newDay;
    std::string giftAfter;
    int resetAfter;  // 0 = absent
  } cases[] = {
      {"claimed day 3 moves on", "2024-03-14T20:00:00+02:00", "2024-03-15T09:30:00+02:00",
       Gift(3, true), 0, true, Gift(4, false), 0},
      // Spaced and with a member missing: a rewrite would show as a change of the text.
      {"unclaimed day 3 stays", "2024-03-14T20:00:00+02:00", "2024-03-15T09:30:00+02:00",
       R"({"day": 3, "isReceived": false})", 0, true, R"({"day": 3, "isReceived": false})", 0},
      {"claimed day 5 moves to the last day", "2024-03-14T20:00:00+02:00",
       "2024-03-15T09:30:00+02:00", Gift(5, true), 0, true, Gift(6, false), 0},
      {"claimed day 6 wraps", "2024-03-14T20:00:00+02:00", "2024-03-15T09:30:00+02:00",
       Gift(6, true), 0, true, Gift(0, false, true), 2},
      {"unclaimed day 6 wraps a second time", "2024-03-14T20:00:00+02:00",
       "2024-03-15T09:30:00+02:00", Gift(6, false), 2, true, Gift(0, false, true), 3},
      {"a day past the cycle wraps", "2024-03-14T20:00:00+02:00", "2024-03-15T09:30:00+02:00",
       Gift(9, false), 0, true, Gift(0, false, true), 2},
      {"just after midnight", "2024-03-14T23:59:59+02:00", "2024-03-15T00:00:01+02:00",
       Gift(1, true), 0, true, Gift(2, false), 0},
      {"31 January to 1 February", "2024-01-31T12:00:00+02:00", "2024-02-01T08:00:00+02:00",
       Gift(2, true), 0, true, Gift(3, false), 0},
      {"31 December to 1 January", "2023-12-31T12:00:00+02:00", "2024-01-01T08:00:00+02:00",
       Gift(2, true), 0, true, Gift(3, false), 0},
      {"clock set back, later day of the month", "2024-02-05T12:00:00+02:00",
       "2024-01-20T12:00:00+02:00", Gift(2, true), 0, true, Gift(3, false), 0},
      {"clock set back, earlier day of the month", "2024-02-25T12:00:00+02:00",
       "2024-01-20T12:00:00+02:00", Gift(2, true), 0, false, Gift(2, true), 0},
      {"later the same day", "2024-03-15T00:00:01+02:00", "2024-03-15T23:59:00+02:00",
       Gift(2, true), 0, false, Gift(2, true), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshProfile();
    prefs_->SetString("day_reward", Marker(c.marker));
    prefs_->SetString("gift_daily", c.gift);
    // Left out when 0, so that the missing key itself is tested and not a stored zero.
    if (c.resetBefore) prefs_->SetInt("reset_reward", c.resetBefore);
    SetClock(c.now);

    StartAndCheck();
    EXPECT_EQ(PopupOpen(), c.newDay);
    EXPECT_EQ(Stored("gift_daily"), c.giftAfter);
    // The fallback 0 stands for an absent key. The first wrap stores 2, as if a missing counter
    // were 1, and a stored 2 becomes 3.
    EXPECT_EQ(prefs_->GetInt("reset_reward", 0), c.resetAfter);
    if (c.newDay) {
      EXPECT_EQ(Stored("spin"), R"({"isFree":true})");
      // The marker is rewritten on a new day even when the gift record stays as it was.
      EXPECT_NE(Stored("day_reward"), Marker(c.marker));
      EXPECT_EQ(UnpackLocalTime(Ads().nextDay.time, clock_).day, Local(c.now).day);
    } else {
      EXPECT_EQ(Stored("spin"), "(absent)");
      EXPECT_EQ(Stored("day_reward"), Marker(c.marker)) << "nothing is written";
    }
  }
}

// The next reward comes at the midnight from which the day check counts a new day.
TEST(DayClockNextDay, TheTimeToTheNextRewardEndsWhereTheCheckCountsANewDay) {
  struct Case {
    const char* marker;
    const char* now;
    int64_t seconds;
  } cases[] = {
      {"2024-03-15T09:30:00+02:00", "2024-03-15T22:00:00+02:00", 2 * 3600},
      {"2024-03-15T09:30:00+02:00", "2024-03-15T23:59:59+02:00", 1},
      {"2024-03-15T09:30:00+02:00", "2024-03-16T00:00:00+02:00", 0},
      {"2024-03-14T20:00:00+02:00", "2024-03-15T09:30:00+02:00", 0},
      {"2024-12-31T09:30:00+02:00", "2024-12-31T18:00:00+02:00", 6 * 3600},
      // The clock set back: a later day of the month counts at once, an earlier one when the
      // day of the month passes the marker's.
      {"2024-02-05T12:00:00+02:00", "2024-01-20T12:00:00+02:00", 0},
      {"2024-02-25T12:00:00+02:00", "2024-01-20T12:00:00+02:00", (5 * 24 + 12) * 3600},
  };
  for (const Case& c : cases) {
    services::SettableClock clock(*services::ParseClockTime(c.now));
    const NextDay marker(PackLocalTime(Local(c.marker)));
    EXPECT_EQ(day_clock::SecondsToNextDay(marker, clock), c.seconds) << c.marker << " " << c.now;
    // Where it says 0, the check counts the day now; elsewhere not until the time has passed.
    auto store = engine::PreferenceStore::Open(":memory:", nullptr);
    NextDay checked = marker;
    EXPECT_EQ(day_clock::CheckNextDay(checked, *store, clock), c.seconds == 0);
    if (c.seconds > 0) {
      services::SettableClock before(*services::ParseClockTime(c.now));
      before.Advance(double(c.seconds) - 1);
      checked = marker;
      EXPECT_FALSE(day_clock::CheckNextDay(checked, *store, before)) << c.now;
      before.Advance(1);
      EXPECT_TRUE(day_clock::CheckNextDay(checked, *store, before)) << c.now;
    }
  }
}

TEST_F(DayClock, TheWalletAndTheRecordsComeFromTheStoreAtCreation) {
  prefs_->SetInt("gold", 120);
  prefs_->SetInt("gem", 7);
  prefs_->SetString("gift_daily", Gift(4, true));
  LoadGame();
  Frames(1);
  EXPECT_EQ(Money::gold(), 120);
  EXPECT_EQ(Money::gem(), 7);
  EXPECT_EQ(Ads().coin, 120);
  EXPECT_EQ(Ads().dailyGift.day, 4);
  EXPECT_TRUE(Ads().dailyGift.isReceived);

  // A second manager, made while the first survives, reloads the wallet and the records
  // before its object goes at the end of the frame.
  AdsManager* first = &Ads();
  // Changed in the store while the first manager lives, so that the new numbers can reach the
  // wallet only through a reload.
  prefs_->SetInt("gold", 300);
  prefs_->SetString("gift_daily", Gift(5, false));
  nlohmann::json copy = DefaultAdsFields();
  LoadScene(nlohmann::json::array({{{"name", "AdsManager"}, {"components", {copy}}}}).dump(),
            "Another");
  // Checked before a frame runs: the copy has reloaded the wallet while its scene was loading.
  EXPECT_EQ(Money::gold(), 300);
  // The surviving manager is not among the roots of this scene, so the front root is the copy.
  engine::Object* doomed = rt().ActiveScene().roots.front().get();
  AdsManager* second = doomed->Get<AdsManager>();
  ASSERT_NE(second, first);
  EXPECT_EQ(second->dailyGift.day, 5);
  size_t requests = primary_->Calls().size();
  // The copy is destroyed by the end of this frame, so doomed and second must not be used after
  // it.
  Frames(1);
  EXPECT_EQ(AdsManager::Instance.Get(), first);
  EXPECT_TRUE(rt().ActiveScene().roots.empty()) << "the copy is gone";
  EXPECT_EQ(primary_->Calls().size(), requests) << "the copy never starts the networks";
}

TEST_F(DayClock, SceneChangeWithinTheSecondDoesNotStopTheCheck) {
  LoadGame();
  Frames(1);
  Ads().CheckShowDailyReward();
  Seconds(0.5);
  // The new scene brings its own PopupManager. The delayed check has to survive the change and
  // open the popup under this Popups object, not the one of the old scene.
  LoadScene(R"([{"name": "Popups", "components": [{"type": "UiRoot"}, {"type": "PopupManager"}]}])",
            "NextWorld");
  // Together with the 0.5 seconds before the change this makes 1.1, just past the delay.
  Seconds(0.6);
  ASSERT_TRUE(PopupOpen());
  EXPECT_EQ(DailyRewardPopup::Instance->Owner().Parent(), Find("Popups"));
}

TEST_F(DayClock, BalanceChangesAreSummedOnTheStoredValue) {
  struct Case {
    int stored;  // INT_MIN = absent
    int walletBefore;
    int amount;
    int expect;
  } cases[] = {
      {20, 20, -30, 20},  // a payment the balance does not cover is refused: never below zero
      {20, 20, -20, 0},
      {INT_MIN, 0, 15, 15},
      {20, 500, 5, 25},               // the wallet is not the base
      {20, 500, -30, 20},             // another copy spent it: the wallet shows what is stored
      {INT_MAX - 1, 0, 10, INT_MAX},  // held at the limit instead of wrapping to a negative
      {INT_MIN + 1, 0, -10, INT_MIN + 1},
  };
  LoadGame();
  int goldEvents = 0, gemEvents = 0;
  Money::OnChangeGold.Subscribe([&] { ++goldEvents; });
  Money::OnChangeGem.Subscribe([&] { ++gemEvents; });
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << " + " << c.amount);
    for (const char* key : {"gold", "gem"}) {
      if (c.stored == INT_MIN) {
        prefs_->DeleteKey(key);
      } else {
        prefs_->SetInt(key, c.stored);
      }
    }
    Money::SetGold(c.walletBefore);
    Money::SetGem(c.walletBefore);
    goldEvents = gemEvents = 0;
    Ads().AddCoin(c.amount);
    EXPECT_EQ(prefs_->GetInt64("gold", -1), c.expect);
    EXPECT_EQ(Money::gold(), c.expect);
    EXPECT_EQ(Ads().coin, c.expect);
    EXPECT_EQ(goldEvents, 1);
    EXPECT_EQ(gemEvents, 0);
    Ads().AddGem(c.amount);
    EXPECT_EQ(prefs_->GetInt64("gem", -1), c.expect);
    EXPECT_EQ(Money::gem(), c.expect);
    EXPECT_EQ(Ads().gem, c.expect);
    EXPECT_EQ(gemEvents, 1);
  }
  Money::OnChangeGold.Clear();
  Money::OnChangeGem.Clear();
}

// With the disk full the wallet, and so every label, keeps showing what the store holds, and
// the player is told on screen that nothing was saved.
TEST_F(DayClock, ABalanceWriteTheStoreRefusesChangesNoLabelAndShowsANotice) {
  UseRealTemplate("Popups/NotificationPopup");
  StoreOnFile();
  prefs_->SetInt("gold", 100);
  prefs_->SetInt("gem", 7);
  LoadGame();
  // Set after loading, so that the game starts from good balances. Writes under "gem" still work,
  // which makes the exchange below a real test: its gem part must not be kept when the gold part
  // fails.
  FailWritesOf("gold");
  EXPECT_FALSE(Ads().AddCoin(200));
  EXPECT_FALSE(Ads().AddBalances(200, -5)) << "an exchange is all or nothing";
  EXPECT_EQ(prefs_->GetInt("gold", -1), 100);
  EXPECT_EQ(prefs_->GetInt("gem", -1), 7);
  EXPECT_EQ(Money::gold(), 100);
  EXPECT_EQ(Money::gem(), 7);
  // The notice is looked for after a frame has run.
  Frames(1);
  engine::Object* message = Find("NotificationPopup/Panel/Message");
  ASSERT_TRUE(message && message->ActiveInHierarchy());
  EXPECT_EQ(message->Get<engine::TextLabel>()->text, "Could not save: your balance is unchanged");
  RestoreWrites();
  // Gives 100 + 200 = 300, so nothing of the two refused changes has been carried over.
  EXPECT_TRUE(Ads().AddCoin(200));
  EXPECT_EQ(prefs_->GetInt("gold", -1), 300);
  EXPECT_EQ(Money::gold(), 300);
}

TEST_F(DayClock, ClaimAndSpinAreStoredAtOnce) {
  LoadGame();
  Ads().SetClaimDay();
  EXPECT_EQ(Stored("gift_daily"), Gift(0, true));
  Ads().SetClaimDay();  // not tested against the previous value
  EXPECT_EQ(Stored("gift_daily"), Gift(0, true));
  Ads().SetFreeSpin();
  EXPECT_EQ(Stored("spin"), R"({"isFree":false})");
}

// Covers text that is not JSON as well as valid JSON of the wrong shape: 2.5 is not a whole day,
// 99999999999 does not fit in an int, and 1 is not a boolean. Damage to one record must not touch
// the balances.
TEST_F(DayClock, UnreadableStoredRecordsAreKeptAsideAndStartFresh) {
  struct Case {
    const char* key;
    const char* text;
  } cases[] = {
      {"day_reward", "not json"},
      {"day_reward", R"({"time":"yesterday"})"},
      {"day_reward", "[1,2,3]"},
      {"gift_daily", R"({"day":3,"isReceived":)"},
      {"gift_daily", R"({"day":2.5,"isReceived":false})"},
      {"gift_daily", R"({"day":99999999999,"isReceived":false})"},
      {"gift_daily", R"({"day":1,"isReceived":"yes"})"},
      {"gift_daily", "null"},
      {"spin", "{{"},
      {"spin", R"({"isFree":1})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.text);
    FreshProfile();
    // Cleared for each case, since a message left by an earlier case with the same key would
    // satisfy the check below.
    engine::Log::Clear();
    // The fresh marker expected below is one day before this time.
    SetClock(kStartClock);
    prefs_->SetInt("gold", 40);
    prefs_->SetInt("gem", 2);
    prefs_->SetString(c.key, c.text);

    LoadGame();
    Frames(1);
    EXPECT_TRUE(engine::Log::Contains(std::string("\"") + c.key + "\" cannot be read"));
    EXPECT_EQ(testing_support::AsideTexts(*prefs_, c.key), std::vector<std::string>{c.text});
    EXPECT_EQ(Money::gold(), 40);
    EXPECT_EQ(Money::gem(), 2);
    EXPECT_EQ(prefs_->GetInt("gold", -1), 40);
    EXPECT_EQ(prefs_->GetInt("gem", -1), 2);
    EXPECT_EQ(Stored("gift_daily"), Gift(0, false));
    if (std::string(c.key) == "day_reward") {
      EXPECT_EQ(Stored("day_reward"), Marker("2024-03-14T09:30:00+02:00")) << "a fresh marker";
    }
    if (std::string(c.key) == "spin") {
      // The damaged text has left its key, and no new spin record is written until the daily check
      // makes one.
      EXPECT_EQ(Stored("spin"), "(absent)");
    }

    // The day clock goes on from the fresh records.
    Ads().CheckShowDailyReward();
    Seconds(1.1);
    EXPECT_TRUE(PopupOpen());
    EXPECT_EQ(Stored("spin"), R"({"isFree":true})");
    // Still exactly one copy: the check neither removes it nor sets aside another.
    EXPECT_EQ(testing_support::AsideTexts(*prefs_, c.key), std::vector<std::string>{c.text})
        << "the old text is kept";
  }
}

// The one set-aside copy of key, read as an integer (-1 when there is not exactly one).
int64_t AsideInteger(const engine::PreferenceStore& prefs, const std::string& key) {
  std::vector<std::string> keys;
  for (const engine::PreferenceValue& v : prefs.All()) {
    if (v.key.rfind(key + ".corrupt-", 0) == 0) keys.push_back(v.key);
  }
  return keys.size() == 1 ? prefs.GetInt64(keys[0], -1) : -1;
}

// A balance stored as anything but a whole number (another program's or a damaged store can
// hold texts, reals and blobs) is set aside with a warning, not read as 0 and overwritten.
TEST_F(DayClock, ABalanceOfTheWrongStoredTypeIsKeptAsideWithAWarning) {
  const struct {
    const char* key;
    const char* sql;  // the stored value
    std::string aside;
  } cases[] = {
      {"gold", "'300'", "300"},
      {"gem", "2.5", "2.5"},
      {"gold", "x'0102'", "\x01\x02"},
      {"gold", "1099511627776", ""},  // kept as the integer it is
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    // A store of ours whose table lacks the check this build adds (as an older or a foreign
    // writer would leave it), holding 40 gold and 2 gems before the bad value goes in.
    rt_.reset();
    prefs_.reset();
    const std::string path = root_ + "/crafted-" + std::to_string(n++) + ".db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string sql =
        "PRAGMA application_id = " + std::to_string(engine::PreferenceStore::kApplicationId) +
        "; PRAGMA user_version = 1;"
        " CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
        " INSERT INTO preferences VALUES ('gold', 40), ('gem', 2);"
        " INSERT OR REPLACE INTO preferences VALUES ('" +
        std::string(c.key) + "', " + c.sql + ");";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    std::string error;
    prefs_ = engine::PreferenceStore::Open(path, &error);
    ASSERT_TRUE(prefs_) << error;
    MakeRuntime();
    engine::Log::Clear();

    LoadGame();
    Frames(1);
    const bool gold = std::string(c.key) == "gold";
    EXPECT_TRUE(engine::Log::Contains(std::string("\"") + c.key + "\" cannot be read"));
    EXPECT_EQ(testing_support::AsideTexts(*prefs_, c.key), std::vector<std::string>{c.aside});
    if (c.aside.empty()) {
      EXPECT_EQ(AsideInteger(*prefs_, c.key), 1099511627776);
    }
    EXPECT_FALSE(prefs_->HasKey(c.key));
    EXPECT_EQ(Money::gold(), gold ? 0 : 40);
    EXPECT_EQ(Money::gem(), gold ? 2 : 0);
    // Paying goes on from 0, and the copy stays.
    EXPECT_TRUE(gold ? Ads().AddCoin(5) : Ads().AddGem(5));
    EXPECT_EQ(prefs_->GetInt(c.key, -1), 5);
    EXPECT_EQ(testing_support::AsideTexts(*prefs_, c.key), std::vector<std::string>{c.aside});
  }
}

// Each damage keeps its own copy: a second one does not replace the first.
TEST_F(DayClock, ASecondDamageKeepsTheFirstCopyToo) {
  prefs_->SetString("gift_daily", "{{first");
  LoadGame();
  Frames(1);
  // Overwrites the fresh record that the first start stored in place of the damaged one.
  prefs_->SetString("gift_daily", "{{second");
  // Records are read at creation, so the second damage is noticed only by a new start.
  MakeRuntime();
  LoadGame();
  Frames(1);
  EXPECT_EQ(testing_support::AsideTexts(*prefs_, "gift_daily"),
            (std::vector<std::string>{"{{first", "{{second"}));
  EXPECT_EQ(Stored("gift_daily"), Gift(0, false));
}

}  // namespace
