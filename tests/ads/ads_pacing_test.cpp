/*
 * Checks when the ad manager offers an interstitial: after ninety seconds of game time on its
 * timer, or when focus returns after ninety seconds on the device clock. The tests subscribe to
 * EventShowAds and look at the offers that arrive. `isAds` ties ads to the second path: showing
 * one sets it, and the next return of focus clears it without making an offer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/game_fixture.h"
#include "frame/ilog.h"
#include "platform/engine/log.h"

namespace {

class AdPacing : public testing_support::GameFixture {
 protected:
  // Records the game time of every offer.
  void WatchOffers() {
    AdsManager::EventShowAds.Subscribe([this] { offers.push_back(rt().Time().time); });
  }
  void Command(const std::string& line) { ASSERT_EQ(ads_->ApplyCommand(line), "") << line; }

  // Leaves the application for that long on the device clock and comes back.
  void Absence(double seconds) {
    rt().SetFocus(false);
    // Only the device clock moves and no frame runs, so the game-time timer cannot cause an offer
    // here.
    clock_.Advance(seconds);
    rt().SetFocus(true);
  }

  std::vector<double> offers;
};

TEST_F(AdPacing, TimerOffersEveryNinetySecondsOfGameTime) {
  LoadGame({{"isShowAds", true}});
  WatchOffers();
  // Offers fall due at 90, 180 and 270 s, so 271 s holds exactly three.
  Seconds(271);
  ASSERT_EQ(offers.size(), 3u);
  for (size_t i = 0; i < offers.size(); ++i) {
    double due = 90.0 * static_cast<double>(i + 1);
    // The tolerance is one and a half frames at 60 a second, since the timer can only fire on a
    // frame.
    EXPECT_NEAR(offers[i], due, 1.5 / 60) << "offer " << i + 1;
  }
}

TEST_F(AdPacing, TimerStaysIdleUntilSwitchedOnAndThenCountsFromZero) {
  // Starting at 80, a running timer would make an offer after ten seconds. None in 200 s proves
  // that it is idle.
  LoadGame({{"timeShowAds", 80.0}});
  WatchOffers();
  Seconds(200);
  EXPECT_TRUE(offers.empty());
  Ads().isShowAds = true;  // what the HUD does when it starts
  Ads().timeShowAds = 0;
  Seconds(89.5);
  EXPECT_TRUE(offers.empty());
  Seconds(1);
  EXPECT_EQ(offers.size(), 1u);
}

TEST_F(AdPacing, OpenPopupOrMissingPopupManagerSkipsTheOfferAndTheCountStartsAgain) {
  LoadGame({{"isShowAds", true}});
  WatchOffers();
  engine::Object* open = rt().CreateObject("SomePopup", Find("Popups"));
  Seconds(100);
  EXPECT_TRUE(offers.empty()) << "a popup was open at 90 s";
  // Closing the popup at 100 s must not release the skipped offer. Counting began again at 90 s,
  // so 170 s is still too early and 180 s is due.
  open->SetActive(false);
  Seconds(70);
  EXPECT_TRUE(offers.empty()) << "the count restarted at 90 s";
  Seconds(20.5);
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_NEAR(offers[0], 180.0, 1.5 / 60);

  FreshProfile();
  LoadGame({{"isShowAds", true}}, /*withPopups=*/false);
  WatchOffers();
  offers.clear();
  // Long enough for the timer to fall due twice.
  Seconds(200);
  EXPECT_TRUE(offers.empty()) << "no popup manager, no offer";
}

TEST_F(AdPacing, ReturnAfterNinetyWholeSecondsAwayMakesAnOffer) {
  struct Case {
    double away;
    bool adShown;
    bool offer;
  } cases[] = {
      {89.9, false, false}, {90.0, false, true},  {3600, false, true},
      {3600, true, false},  {-600, false, false},  // a clock set back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.away << " s away" << (c.adShown ? " after an ad" : ""));
    FreshProfile();
    LoadGame();
    Frames(2);
    WatchOffers();
    offers.clear();
    // Set by hand, as if an ad had been shown before the player left.
    Ads().isAds = c.adShown;
    Absence(c.away);
    EXPECT_EQ(offers.size(), c.offer ? 1u : 0u);
    EXPECT_FALSE(Ads().isAds) << "every return clears it";
    // The event is static, so this case's handler is removed before the next case adds its own.
    AdsManager::EventShowAds.Clear();
  }
}

TEST_F(AdPacing, FirstReturnOfFocusBeforeAnyLossIsMeasuredFromYearOne) {
  LoadGame();
  WatchOffers();
  // No loss of focus has recorded a time yet, so the absence counts as far longer than ninety
  // seconds.
  rt().SetFocus(true);
  EXPECT_EQ(offers.size(), 1u);
}

TEST_F(AdPacing, ReturnFromAFullScreenAdMakesNoOfferHoweverLongItPlayed) {
  // Both ads play for longer than ninety seconds, so without `isAds` either return would make an
  // offer.
  Command("primary interstitial * play 300");
  Command("primary rewarded * play 200");
  LoadGame();
  Seconds(3);
  WatchOffers();
  ASSERT_TRUE(Ads().ShowPopupAds({}));
  Seconds(1);
  ASSERT_FALSE(rt().HasFocus());
  Seconds(300);
  ASSERT_TRUE(rt().HasFocus());
  EXPECT_TRUE(offers.empty());
  EXPECT_FALSE(Ads().isAds);

  Seconds(3);
  Ads().ShowRewardVideo({});
  Seconds(201);
  ASSERT_TRUE(rt().HasFocus());
  EXPECT_TRUE(offers.empty());
  EXPECT_FALSE(Ads().isAds);
}

TEST_F(AdPacing, VideoThatFailedToShowStillHoldsBackTheNextOffer) {
  Command("primary rewarded * show fail");
  LoadGame();
  Seconds(3);
  WatchOffers();
  Ads().ShowRewardVideo({});
  Seconds(1);
  EXPECT_TRUE(rt().HasFocus()) << "nothing was shown";
  // Nothing took the focus, so no return has cleared the flag. It uses up the first absence, and
  // only the second makes an offer.
  EXPECT_TRUE(Ads().isAds);
  Absence(600);
  EXPECT_TRUE(offers.empty());
  EXPECT_FALSE(Ads().isAds);
  Absence(600);
  EXPECT_EQ(offers.size(), 1u);
}

TEST_F(AdPacing, FocusLinesGoThroughTheDebugSwitch) {
  LoadGame();
  Frames(1);
  Absence(5);
  EXPECT_FALSE(engine::Log::Contains("Time Left: "));
  // Switched on between two equal absences, so the switch alone explains the difference in the
  // log.
  ILog::IsDebug = true;
  Absence(5);
  EXPECT_TRUE(engine::Log::Contains("Time Left: "));
  EXPECT_TRUE(engine::Log::Contains("Time Back: "));
  EXPECT_TRUE(engine::Log::Contains("Delta Time: 5"));
}

TEST_F(AdPacing, StartAttachesToTheSecondNetworkAndReportsPause) {
  LoadGame();
  Frames(1);
  EXPECT_TRUE(ads_->Second().Started()) << "started with the application key";
  EXPECT_EQ(primary_->Units("initialize").size(), 1u);
  EXPECT_EQ(primary_->Units("interstitial"), std::vector<std::string>{"popup-a"});
  EXPECT_EQ(primary_->Units("rewarded"), std::vector<std::string>{"video-a"});
  EXPECT_TRUE(primary_->Units("banner").empty()) << "the banner waits for the HUD";
  rt().SetPaused(true);
  EXPECT_TRUE(ads_->Second().Paused());
  rt().SetPaused(false);
  EXPECT_FALSE(ads_->Second().Paused());
}

}  // namespace
