/*
 * Opens the daily reward popup on a chosen gift state and checks what it shows, when it can be
 * closed and what it pays. Open() writes the records, loads the game and shows the popup; the
 * tests then move time or the clock, click controls and compare the stored balances and gift
 * record with the wallet. Closing pays the day's reward, a video watched to its end pays it
 * double, and the claimed mark keeps either from paying again. Days count from 0, while the cells
 * are named from Day1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/game_fixture.h"
#include "economy/money.h"
#include "engagement/daily_records.h"
#include "engagement/daily_reward_popup.h"
#include "engagement/packed_date.h"
#include "platform/engine/ui/text_label.h"
#include "platform/engine/ui/ui_events.h"

namespace {

// Rewards of the real template's cells, by day.
struct CellReward {
  int gold, gem;
};
// Must match the template's content, as the first test compares them.
constexpr CellReward kCells[7] = {{100, 0}, {200, 0}, {0, 5},    {300, 0},
                                  {0, 10},  {500, 0}, {1000, 20}};

class DailyPopup : public testing_support::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    UseRealTemplate("Popups/Mask");
    UseRealTemplate("Popups/DailyRewardPopup");
    // Starting balances other than 0, so a payment that overwrites the balance instead of adding
    // to it is noticed.
    prefs_->SetInt("gold", 50);
    prefs_->SetInt("gem", 1);
  }

  // Starts the game on that gift state, today's day check done, and opens the popup as the
  // HUD's button does.
  void Open(int day, bool received) {
    // Both records are written before LoadGame(), which reads them. The marker of today keeps the
    // day check from moving the gift on to another day.
    prefs_->SetString("gift_daily", ToJson(DailyGift(day, received, false)).dump());
    prefs_->SetString("day_reward", ToJson(NextDay(PackLocalTime(clock_.Now()))).dump());
    LoadGame();
    Frames(1);
    DailyRewardPopup::Show();
    // A failure here returns from Open() alone; the test that called it goes on.
    ASSERT_TRUE(DailyRewardPopup::Instance);
  }

  bool Shown(const std::string& path) {
    engine::Object* o = Find("DailyRewardPopup/" + path);
    // Reports a path that does not exist; otherwise a misspelt one would pass as hidden in an
    // EXPECT_FALSE.
    EXPECT_TRUE(o) << path;
    return o && o->ActiveInHierarchy();
  }

  // A click on the named control of the popup; false when it is not there to be clicked.
  bool Click(const std::string& path) {
    auto found = rt().FindByPath("DailyRewardPopup/" + path, true);
    // Exactly one match is required, so an ambiguous path fails instead of clicking some other
    // control.
    if (found.size() != 1) return false;
    bool taken = false;
    rt().Input([&] { taken = rt().Ui().Click(*found.front()); });
    return taken;
  }

  // The amounts are totals since the start, not since the last call, so repeating the same check
  // later proves that nothing more was paid. The default of -1 tells a missing key from a balance
  // of 0.
  void ExpectPaid(int gold, int gem) {
    EXPECT_EQ(prefs_->GetInt("gold", -1), 50 + gold);
    EXPECT_EQ(prefs_->GetInt("gem", -1), 1 + gem);
    EXPECT_EQ(Money::gold(), 50 + gold);
    EXPECT_EQ(Money::gem(), 1 + gem);
  }
  void ExpectClaimed(int day) {
    EXPECT_EQ(prefs_->GetString("gift_daily"), ToJson(DailyGift(day, true, false)).dump());
  }
  // Differs from DailyRewardPopup::Instance, which is already empty after closing while the object
  // is still scaling out.
  bool PopupObjectActive() {
    engine::Object* o = Find("DailyRewardPopup");
    return o && o->IsActive();
  }
};

TEST_F(DailyPopup, CellsMarkClaimedDaysAndTheDayOnOffer) {
  struct Case {
    int day;
    bool received;
  } cases[] = {{2, false}, {2, true}, {0, false}, {6, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "day " << c.day << (c.received ? " claimed" : " open"));
    FreshProfile();
    Open(c.day, c.received);
    for (int cell = 0; cell < 7; ++cell) {
      std::string name = "Day" + std::to_string(cell + 1);
      // With day 2 open, cells 0 and 1 are claimed and cell 2 is on offer; once day 2 is received,
      // cells 0 to 2 are claimed and none is on offer.
      bool claimed = cell < c.day || (cell == c.day && c.received);
      EXPECT_EQ(Shown(name + "/Rewarded"), claimed) << name;
      EXPECT_EQ(Shown(name + "/Claim"), cell == c.day && !c.received) << name;
    }
    EXPECT_EQ(Shown("Panel/ClaimGroup"), !c.received);
    EXPECT_EQ(Shown("Panel/BtnClose"), c.received) << "at once only on a claimed day";
    EXPECT_EQ(Shown("Panel/NextReward"), c.received) << "the time to the next one";
    EXPECT_EQ(DailyRewardPopup::Instance->gold, kCells[c.day].gold);
    EXPECT_EQ(DailyRewardPopup::Instance->gem, kCells[c.day].gem);
  }
}

TEST_F(DailyPopup, CloseControlAppearsTwoSecondsLaterAndClosingPaysTheDayOnce) {
  Open(6, false);
  EXPECT_FALSE(Click("Panel/BtnClose"));
  // 1.95 s and then 2.05 s: the two checks stand just before and just after the two seconds.
  Seconds(1.95);
  EXPECT_FALSE(Shown("Panel/BtnClose"));
  Seconds(0.1);
  ASSERT_TRUE(Shown("Panel/BtnClose"));
  ExpectPaid(0, 0);

  ASSERT_TRUE(Click("Panel/BtnClose"));
  ExpectPaid(1000, 20);
  ExpectClaimed(6);
  EXPECT_FALSE(DailyRewardPopup::Instance);
  // A few frames into the scale-out, when the control can still be clicked though the day is
  // already paid.
  Frames(3);
  ASSERT_TRUE(PopupObjectActive()) << "still scaling out";
  EXPECT_TRUE(Click("Panel/BtnClose")) << "pressed again during the scale-out";
  Seconds(1);
  EXPECT_FALSE(PopupObjectActive());
  ExpectPaid(1000, 20);
  ExpectClaimed(6);
}

// A claim the store cannot finish (here its mark fails, as a kill or a full disk between writes
// would leave it) pays nothing: the balances and the mark commit together. The next start offers
// the same day and pays it once.
TEST_F(DailyPopup, AClaimThatCannotBeStoredWhollyPaysNothingAndTheNextStartPaysOnce) {
  UseRealTemplate("Popups/NotificationPopup");
  StoreOnFile();
  // Set again, since the balances from SetUp() went into the store used before StoreOnFile().
  prefs_->SetInt("gold", 50);
  prefs_->SetInt("gem", 1);
  Open(5, false);
  Seconds(2.1);
  // After Open(), which writes this same key itself; from here on the claim's mark is what fails.
  FailWritesOf("gift_daily");
  ASSERT_TRUE(Click("Panel/BtnClose"));
  ExpectPaid(0, 0);
  EXPECT_EQ(prefs_->GetString("gift_daily"), ToJson(DailyGift(5, false, false)).dump());
  Frames(1);
  engine::Object* notice = Find("NotificationPopup");
  ASSERT_TRUE(notice && notice->ActiveInHierarchy()) << "the player is told";

  // Before Open(), which has to store the gift record again.
  RestoreWrites();
  MakeRuntime();
  Open(5, false);
  Seconds(2.1);
  ASSERT_TRUE(Click("Panel/BtnClose"));
  ExpectPaid(500, 0);
  ExpectClaimed(5);
}

TEST_F(DailyPopup, OnAClaimedDayClosingPaysNothing) {
  Open(3, true);
  ASSERT_TRUE(Click("Panel/BtnClose"));
  Seconds(1);
  ExpectPaid(0, 0);
  EXPECT_FALSE(PopupObjectActive());
}

// Once today's reward is collected the popup counts down to the next one; when the next day
// comes, the day's check fills it again with the new day's reward, its cells marked anew.
TEST_F(DailyPopup, ACollectedDayCountsDownToTheNextRewardWhichThenOpens) {
  Open(3, true);  // 09:30
  // Kept across the change of day, which works because the popup stays open and is filled again in
  // place.
  engine::TextLabel* next = DailyRewardPopup::Instance->txtNextReward.Get();
  ASSERT_TRUE(next);
  EXPECT_TRUE(Shown("Panel/NextReward"));
  EXPECT_EQ(next->text, "Next reward in 14:30:00");
  SetClock("2024-03-15T23:59:58+02:00");
  Frames(1);
  EXPECT_EQ(next->text, "Next reward in 0:00:02");
  // Past midnight the claimed day 3 moves on to day 4, so the cell Day5 is on offer and Day4 is
  // marked as collected.
  SetClock("2024-03-16T00:00:01+02:00");
  Frames(1);
  ASSERT_TRUE(PopupObjectActive()) << "still open";
  EXPECT_TRUE(Shown("Panel/ClaimGroup")) << "on the new day's reward";
  EXPECT_FALSE(Shown("Panel/NextReward"));
  EXPECT_TRUE(Shown("Day5/Claim"));
  EXPECT_TRUE(Shown("Day4/Rewarded"));
  // The new day is unclaimed, so the close control has its delay again.
  Seconds(2.5);
  ASSERT_TRUE(Click("Panel/BtnClose"));
  ExpectPaid(kCells[4].gold, kCells[4].gem);
  ExpectClaimed(4);
}

TEST_F(DailyPopup, DoubleRewardAfterAVideoFromEitherNetworkIsPaidOnceAndCloses) {
  struct Case {
    const char* name;
    std::vector<const char*> commands;
  } cases[] = {
      {"primary video", {}},
      {"second network's video", {"primary rewarded * fail"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshProfile();
    prefs_->SetInt("gold", 50);
    prefs_->SetInt("gem", 1);
    // An empty list leaves the primary network to play; with its rewarded videos failing, the
    // second one has to step in.
    for (const char* command : c.commands)
      ASSERT_EQ(ads_->ApplyCommand(command), "");
    Open(6, false);
    Seconds(4);  // the videos load
    ASSERT_TRUE(Click("Panel/ClaimGroup/BtnX2"));
    Seconds(1);
    EXPECT_FALSE(rt().HasFocus()) << "the video plays";
    // The reward waits for the end of the video, not for its start.
    ExpectPaid(0, 0);
    Seconds(16);
    // Twice the last day: 2 x 1000 gold and 2 x 20 gems.
    ExpectPaid(2000, 40);
    ExpectClaimed(6);
    EXPECT_FALSE(DailyRewardPopup::Instance);
    Seconds(20);
    EXPECT_FALSE(PopupObjectActive());
    ExpectPaid(2000, 40);
  }
}

TEST_F(DailyPopup, VideoRewardAfterThePlayerClosedPaysNothingMore) {
  Open(3, false);
  // Long enough for the close control to appear, as it is needed below while the video is under
  // way.
  Seconds(2.5);
  ASSERT_TRUE(Click("Panel/ClaimGroup/BtnX2"));
  Seconds(1);
  ASSERT_TRUE(Click("Panel/BtnClose"));
  // Closing pays the single reward of day 3. The video's later grant must then add nothing, where
  // a second payment would raise the 300.
  ExpectPaid(300, 0);
  Seconds(20);  // the video plays to its end and grants its reward
  ExpectPaid(300, 0);
  ExpectClaimed(3);
}

TEST_F(DailyPopup, WithNoVideoFromEitherNetworkTheDoubleRewardChangesNothing) {
  ASSERT_EQ(ads_->ApplyCommand("primary rewarded * fail"), "");
  // Both networks are closed off, so the request has nothing to fall back on.
  ASSERT_EQ(ads_->ApplyCommand("second rewarded unavailable"), "");
  Open(6, false);
  Seconds(4);
  ASSERT_TRUE(Click("Panel/ClaimGroup/BtnX2"));
  Seconds(1);
  EXPECT_TRUE(DailyRewardPopup::Instance);
  EXPECT_TRUE(Shown("Panel/ClaimGroup"));
  EXPECT_TRUE(rt().HasFocus()) << "nothing is shown";
  EXPECT_FALSE(Ads().isAds);
  ExpectPaid(0, 0);
  // The failed request must not use up the day: closing still pays the single reward.
  ASSERT_TRUE(Click("Panel/BtnClose"));
  ExpectPaid(1000, 20);
  ExpectClaimed(6);
}

}  // namespace
