/*
 * Plays ad sessions against simulated networks and checks which ad units get requested in what
 * order, what is on screen, and when and on which thread the callbacks of a show run. A test
 * scripts the networks with text commands, loads the scene that holds the ad manager, moves
 * simulated time on, then reads the recorder's journal and the manager's indexes. Failures that
 * should meet the first requests have to be scripted before the scene loads. Where a test loops
 * over cases, a fresh profile replaces the networks, so the commands come after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/game_fixture.h"
#include "frame/ilog.h"
#include "platform/engine/log.h"

namespace {

using Units = std::vector<std::string>;

// What one run of a show callback saw.
struct CallbackRun {
  bool mainThread = false;
  uint64_t frame = 0;
  size_t requestsSoFar = 0;  // primary requests of the ad's kind when the callback ran
};

class AdUnits : public testing_support::GameFixture {
 protected:
  // ApplyCommand answers with an empty string when it accepts the line. The fatal assertion leaves
  // only this helper, so the test itself runs on after a refused command.
  void Command(const std::string& line) { ASSERT_EQ(ads_->ApplyCommand(line), "") << line; }

  // A callback that records each run, with the number of requests of `kind` made by then.
  engine::Callback Recorder(std::vector<CallbackRun>& runs, std::string kind) {
    // `kind` is copied because the callback runs long after Recorder has returned; `runs` is held
    // by reference and has to outlive the callback.
    return [this, &runs, kind] {
      runs.push_back({OnMainThread(), FrameCount(), primary_->Units(kind).size()});
    };
  }
  services::FullScreenKind OnScreen() { return ads_->Showing().fullScreen; }
};

TEST_F(AdUnits, FailedInterstitialsRotateToTheNextUnitAndTheCloseStartsOverAtTheFirst) {
  Command("primary interstitial popup-a fail");
  Command("primary interstitial popup-b fail");
  LoadGame();
  Frames(1);
  // One frame in, the first failure has not yet led to another request.
  EXPECT_EQ(primary_->Units("interstitial"), Units{"popup-a"});
  Seconds(3.5);
  EXPECT_EQ(primary_->Units("interstitial"), (Units{"popup-a", "popup-b", "popup-c"}));
  ASSERT_TRUE(Ads().isCheckAvailablePopup());

  std::vector<CallbackRun> runs;
  // Taken before the show, so that a callback run inside ShowPopupAds itself would fail the later
  // frame check.
  uint64_t shownAt = FrameCount();
  EXPECT_TRUE(Ads().ShowPopupAds(Recorder(runs, "interstitial")));
  EXPECT_TRUE(Ads().isAds);
  Frames(1);
  EXPECT_EQ(OnScreen(), services::FullScreenKind::PrimaryInterstitial);
  EXPECT_FALSE(rt().HasFocus());
  EXPECT_EQ(ads_->Showing().fullScreenUnit, "popup-c");
  // The two waits bracket the close: nothing may have run after 4.5 seconds, and one second later
  // the callback must have.
  Seconds(4.5);
  EXPECT_TRUE(runs.empty()) << "not before the ad has closed";
  Seconds(1);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].mainThread);
  EXPECT_GT(runs[0].frame, shownAt);
  // Three requests came from the rotation and the fourth from the close. Seeing four means the
  // callback ran from the queue, once the close handler had made its request.
  EXPECT_EQ(runs[0].requestsSoFar, 4u) << "runs after the handler that posted it has returned";
  EXPECT_EQ(primary_->Units("interstitial"), (Units{"popup-a", "popup-b", "popup-c", "popup-a"}));
  EXPECT_EQ(Ads().indexPopup, 0);
  // Time enough for a wrongly repeated callback to show up.
  Seconds(10);
  EXPECT_EQ(runs.size(), 1u);
}

TEST_F(AdUnits, WhenEveryInterstitialUnitFailsOnlyTheSecondNetworkCanShow) {
  for (bool secondReady : {false, true}) {
    SCOPED_TRACE(secondReady ? "second network ready" : "second network without an ad");
    FreshProfile();
    Command("primary interstitial * fail");
    if (!secondReady) Command("second interstitial fail");
    LoadGame();
    Seconds(10);
    // One try for each unit: after the last one fails, the rotation does not wrap round to
    // popup-a.
    EXPECT_EQ(primary_->Units("interstitial"), (Units{"popup-a", "popup-b", "popup-c"}));
    EXPECT_FALSE(Ads().isCheckAvailablePopup());

    std::vector<CallbackRun> runs;
    EXPECT_EQ(Ads().ShowPopupAds(Recorder(runs, "interstitial")), secondReady);
    EXPECT_EQ(Ads().isAds, secondReady);
    Frames(1);
    EXPECT_EQ(OnScreen(), secondReady ? services::FullScreenKind::SecondInterstitial
                                      : services::FullScreenKind::None);
    Seconds(10);
    // Fatal, so that runs[0] is not read from an empty list.
    ASSERT_EQ(runs.size(), secondReady ? 1u : 0u);
    if (secondReady) {
      EXPECT_TRUE(runs[0].mainThread);
    }
    EXPECT_EQ(primary_->Units("interstitial").size(), 3u) << "no further primary request";
  }
}

// The shorter list sets the end: with two production and three test units only t1 and t2 are
// requested, and with three and two the requests also stop at t2.
TEST_F(AdUnits, TestModeUsesTheTestUnitsWithinTheLengthOfTheProductionList) {
  struct Case {
    Units production, test, expect;
  } cases[] = {
      {{"p1", "p2", "p3"}, {"t1", "t2", "t3"}, {"t1", "t2", "t3"}},
      {{"p1", "p2"}, {"t1", "t2", "t3"}, {"t1", "t2"}},
      {{"p1", "p2", "p3"}, {"t1", "t2"}, {"t1", "t2"}},  // a short test list just ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.production.size() << " production, " << c.test.size() << " test units");
    FreshProfile();
    // With each load failing, the rotation walks to its end, so the journal shows the whole list
    // in use.
    Command("primary interstitial * fail");
    LoadGame({{"isTestAds", true}, {"popups", c.production}, {"popupsTest", c.test}});
    Seconds(10);
    EXPECT_EQ(primary_->Units("interstitial"), c.expect);
  }
}

TEST_F(AdUnits, WatchedPrimaryVideoRunsTheCallbackOnceAfterTheRewardAndRequestsTwice) {
  // Makes video-b the unit in use, which lets the journal tell the request at the reward (video-b)
  // from the one at the close (video-a).
  Command("primary rewarded video-a fail");
  LoadGame();
  Seconds(3);
  ASSERT_EQ(primary_->Units("rewarded"), (Units{"video-a", "video-b"}));
  ASSERT_TRUE(Ads().isCheckRewardAvailable());
  // Lets the request at the close load; another failure would rotate to video-b again and move the
  // index off 0.
  Command("primary rewarded video-a fill");

  std::vector<CallbackRun> runs;
  Ads().ShowRewardVideo(Recorder(runs, "rewarded"));
  EXPECT_TRUE(Ads().isAds);
  Frames(1);
  EXPECT_EQ(OnScreen(), services::FullScreenKind::PrimaryRewarded);
  Seconds(14.5);
  EXPECT_TRUE(runs.empty()) << "not before the reward";
  Seconds(1);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].mainThread);
  // At the reward at the unit in use, at the close at the first unit.
  EXPECT_EQ(primary_->Units("rewarded"), (Units{"video-a", "video-b", "video-b", "video-a"}));
  EXPECT_EQ(Ads().indexVideo, 0);
  Seconds(20);
  EXPECT_EQ(runs.size(), 1u);
}

TEST_F(AdUnits, RewardedVideoFallsBackOnTheSecondNetworkOrShowsNothing) {
  for (bool secondAvailable : {true, false}) {
    SCOPED_TRACE(secondAvailable ? "second network has a video" : "no video anywhere");
    FreshProfile();
    Command("primary rewarded * fail");
    if (!secondAvailable) Command("second rewarded unavailable");
    LoadGame();
    Seconds(5);

    std::vector<CallbackRun> runs;
    Ads().ShowRewardVideo(Recorder(runs, "rewarded"));
    EXPECT_EQ(Ads().isAds, secondAvailable);
    Frames(1);
    EXPECT_EQ(OnScreen(), secondAvailable ? services::FullScreenKind::SecondRewarded
                                          : services::FullScreenKind::None);
    // A full-screen ad takes the focus from the game, which keeps it when nothing could be shown.
    EXPECT_EQ(rt().HasFocus(), !secondAvailable);
    Seconds(20);
    ASSERT_EQ(runs.size(), secondAvailable ? 1u : 0u);
    if (secondAvailable) {
      EXPECT_TRUE(runs[0].mainThread);
    }
  }
}

TEST_F(AdUnits, ASecondBannerReplacesTheFirstAfterHidingAndDestroyingIt) {
  LoadGame();
  Frames(1);
  Ads().ShowBanner(0);
  Seconds(1.5);
  ASSERT_EQ(ads_->Showing().banners.size(), 1u);
  Ads().ShowBanner(0);
  // Read with no frame in between, so the hide, the destroy and the new request must all have
  // happened inside the second ShowBanner.
  std::vector<std::string> journal;
  // The journal also holds the interstitial and rewarded requests, which are left out here.
  for (const auto& call : primary_->Calls()) {
    if (call.what == "banner" || call.what == "hide" || call.what == "destroy") {
      journal.push_back(call.what + " " + call.unit);
    }
  }
  EXPECT_EQ(journal,
            (Units{"banner banner-a", "hide banner-a", "destroy banner-a", "banner banner-a"}));
  // The replacement has been requested but has not loaded yet, so no banner is on screen.
  EXPECT_TRUE(ads_->Showing().banners.empty()) << "the first is gone at once";
  Seconds(1.5);
  EXPECT_EQ(ads_->Showing().banners.size(), 1u);
}

TEST_F(AdUnits, FailedBottomBannerIsRetriedAtTheTopWithTheNextUnit) {
  Command("primary banner banner-a fail");
  LoadGame();
  Frames(1);
  Ads().ShowBanner(static_cast<int>(services::BannerPosition::Bottom));
  Seconds(3);
  std::vector<std::string> made;
  for (const auto& call : primary_->Calls()) {
    if (call.what == "banner") {
      made.push_back(call.unit + " " + services::BannerPositionName(call.position));
    }
  }
  EXPECT_EQ(made, (Units{"banner-a bottom", "banner-b top"}));
  ASSERT_EQ(ads_->Showing().banners.size(), 1u);
  EXPECT_EQ(ads_->Showing().banners[0].position, services::BannerPosition::Top);

  // The banner's target opening and closing start the list over.
  EXPECT_EQ(Ads().indexBanner, 1);
  Command("click");
  Seconds(1);
  // The opening alone already resets the index; the close then leaves it at 0.
  EXPECT_EQ(Ads().indexBanner, 0);
  Command("close");
  Seconds(1);
  EXPECT_EQ(Ads().indexBanner, 0);
}

TEST_F(AdUnits, HandlersWriteTheirLinesWhateverTheDebugSwitchSays) {
  ILog::IsDebug = false;
  // The video loads normally and fails only when shown, so both its loaded line and its failure
  // line are expected.
  Command("primary rewarded * show fail show-error \"Video went missing\"");
  LoadGame();
  Frames(1);
  Ads().ShowBanner(0);
  Seconds(2);
  std::vector<CallbackRun> runs;
  Ads().ShowRewardVideo(Recorder(runs, "rewarded"));
  Seconds(1);
  Command("click");  // the banner's target
  Seconds(6);
  // An empty callback is accepted, and the ad still shows.
  ASSERT_TRUE(Ads().ShowPopupAds({}));
  Seconds(6);
  for (const char* line :
       {"HandleAdLoaded event received", "HandleRewardedAdLoaded event received",
        "HandleRewardedAdFailedToShow event received with message: Video went missing",
        "HandleAdOpened event received", "HandleAdClosed event received"}) {
    EXPECT_TRUE(engine::Log::Contains(line)) << line;
  }
  EXPECT_TRUE(runs.empty()) << "a video that failed to show pays nothing";
  EXPECT_FALSE(engine::Log::Contains("Time Left")) << "the game's own lines stay off";
}

}  // namespace

// Each service the manager needs is checked once, at creation: without it the manager says
// which one is missing, never becomes Instance, asks the networks for nothing and writes nothing.
TEST_F(AdUnits, WithoutAServiceItNeedsTheManagerSaysWhichAndStaysInert) {
  struct Missing {
    const char* what;
    // Null for the preference store, which is not part of PlatformServices and is taken from the
    // runtime instead.
    void (*drop)(services::PlatformServices&);
  };
  const Missing rows[] = {
      {"preference store", nullptr},
      {"device clock", [](services::PlatformServices& p) { p.clock = nullptr; }},
      {"main-thread queue", [](services::PlatformServices& p) { p.mainThread = nullptr; }},
      {"primary ad network", [](services::PlatformServices& p) { p.primaryAds = nullptr; }},
      {"second ad network", [](services::PlatformServices& p) { p.secondAds = nullptr; }},
  };
  for (const Missing& row : rows) {
    SCOPED_TRACE(row.what);
    FreshProfile();
    // Has to come after FreshProfile, which fills platform_ again, and before LoadGame, which
    // creates the manager. The runtime holds the address of platform_, so it sees the change.
    if (row.drop) row.drop(platform_);
    if (!row.drop) rt().SetPrefs(nullptr);
    // Keeps lines logged for an earlier row from satisfying this one.
    engine::Log::Clear();
    LoadGame();
    Frames(2);
    EXPECT_TRUE(engine::Log::Contains(std::string("AdsManager on 'AdsManager': no ") + row.what +
                                      "; it stays inert"));
    EXPECT_FALSE(AdsManager::Instance);
    EXPECT_TRUE(primary_->Units("interstitial").empty());
    // The fixture still owns the store even in the row where the runtime has lost it, so it can be
    // read here.
    EXPECT_TRUE(prefs_->All().empty());
  }
}
