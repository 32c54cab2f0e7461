/*
 * Checks the simulated second ad network, which has no handles per unit: one object offers an
 * interstitial and a rewarded video and reports through listeners shared by all shows. It must be
 * initialised with a well-formed key before it can load anything. A rewarded video then loads by
 * itself and again after each use, while an interstitial has to be requested every time. The tests
 * change settings by command or profile, step simulated frames and compare the recorded entries,
 * with the full screen shared with the primary network.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "ads_test_support.h"
#include "platform/engine/log.h"
#include "platform/services/ad_simulation.h"

namespace services {
namespace {

using namespace testing;  // the network tests' recorder, steppers and fixture

// Has the form IsValidAppKey accepts; with a malformed key Initialize would leave the network
// unstarted.
constexpr const char* kAppKey = "1a2b3c4d5";

class SecondNetworkTest : public AdNetworkTest {
 protected:
  // Attaches the listeners before a test can call Initialize, so the first availability change is
  // recorded as well. They hold the recorder's address and run later, on the network thread.
  void SetUp() override {
    AdNetworkTest::SetUp();
    SecondAdNetwork& n = sim_.Second();
    Recorder* rec = &rec_;
    // In the order the ad manager attaches them.
    n.OnVideoOpened().Add([rec] { rec->Add("video opened"); });
    n.OnVideoClosed().Add([rec] { rec->Add("video closed"); });
    n.OnVideoAvailabilityChanged().Add(
        [rec](bool available) { rec->Add(available ? "video available" : "video unavailable"); });
    n.OnVideoStarted().Add([rec] { rec->Add("video started"); });
    n.OnVideoEnded().Add([rec] { rec->Add("video ended"); });
    // Placement name, amount and reward name go into one text, for example "video rewarded
    // DoubleReward 5 coins", so one comparison checks all three.
    n.OnVideoRewarded().Add([rec](const Placement& p) {
      rec->Add("video rewarded " + p.name + " " + std::to_string(p.rewardAmount) + " " +
               p.rewardName);
    });
    n.OnVideoShowFailed().Add([rec](const AdError& e) {
      rec->Add("video show failed " + std::to_string(e.code) + " " + e.message);
    });
    n.OnVideoClicked().Add([rec](const Placement& p) { rec->Add("video clicked " + p.name); });
    n.OnInterstitialReady().Add([rec] { rec->Add("interstitial ready"); });
    n.OnInterstitialLoadFailed().Add([rec](const AdError& e) {
      rec->Add("interstitial load failed " + std::to_string(e.code) + " " + e.message);
    });
    n.OnInterstitialShown().Add([rec] { rec->Add("interstitial shown"); });
    n.OnInterstitialShowFailed().Add([rec](const AdError& e) {
      rec->Add("interstitial show failed " + std::to_string(e.code) + " " + e.message);
    });
    n.OnInterstitialClicked().Add([rec] { rec->Add("interstitial clicked"); });
    n.OnInterstitialOpened().Add([rec] { rec->Add("interstitial opened"); });
    n.OnInterstitialClosed().Add([rec] { rec->Add("interstitial closed"); });
  }

  // Starts the network with everything due at once; waits for the first video.
  void StartQuickly() {
    Command("ads second interstitial after 0 play 5");
    Command("ads second rewarded after 0 play 10");
    sim_.Second().CheckIntegration();
    sim_.Second().Initialize(kAppKey);
    // One frame for the start and one for the first video, whose load begins only when the start
    // has completed. The entry this produces is cleared below, so tests begin with an empty
    // recorder and a video ready, but no interstitial.
    StepFrames(sim_, rec_, 2);
    ASSERT_TRUE(sim_.Second().RewardedVideoAvailable());
    rec_.Clear();
  }
};

TEST_F(SecondNetworkTest, StartsWithAValidKeyAndMakesAVideoAvailable) {
  SecondProfile profile;
  // The two delays run one after the other: 1 s for the start, then 2 s for the video, 3 s or 180
  // frames in all.
  profile.initSeconds = 1.0;
  profile.rewarded.loadSeconds = 2.0;
  sim_.Second().ApplyProfile(profile);
  EXPECT_TRUE(sim_.Second().CheckIntegration());
  sim_.Second().Initialize(kAppKey);
  // Started turns true inside the call, Initialised only once the start delay has run out.
  EXPECT_TRUE(sim_.Second().Started());
  EXPECT_FALSE(sim_.Second().Initialised());
  StepSeconds(sim_, rec_, 1.0);
  EXPECT_TRUE(sim_.Second().Initialised());
  EXPECT_FALSE(sim_.Second().RewardedVideoAvailable());
  StepSeconds(sim_, rec_, 2.0);
  EXPECT_TRUE(sim_.Second().RewardedVideoAvailable());
  const auto entries = rec_.Entries();
  ASSERT_EQ(rec_.Names(), (Names{"video available"}));
  EXPECT_EQ(entries[0].frame, 180);
  EXPECT_NE(entries[0].thread, main_);
  EXPECT_EQ(entries[0].thread, sim_.Second().NetworkThreadId());
}

TEST_F(SecondNetworkTest, AMalformedKeyLeavesTheNetworkUnstarted) {
  // Emptied first, so that the message found below can only come from this test.
  engine::Log::Clear();
  // The samples differ from a good key in one respect each: capital letters, eight characters
  // instead of nine, and a letter beyond f.
  EXPECT_FALSE(SimulatedSecondNetwork::IsValidAppKey("1A2B3C4D5"));
  EXPECT_FALSE(SimulatedSecondNetwork::IsValidAppKey("1a2b3c4d"));
  EXPECT_FALSE(SimulatedSecondNetwork::IsValidAppKey("1a2b3c4dx"));
  EXPECT_TRUE(SimulatedSecondNetwork::IsValidAppKey("0123456ef"));
  sim_.Second().Initialize("not-a-key");
  EXPECT_FALSE(sim_.Second().Started());
  EXPECT_TRUE(engine::Log::Contains("is not valid"));
  // A load on an unstarted network is answered with a failure rather than silence, so a waiting
  // caller gets an end to its request.
  sim_.Second().LoadInterstitial();
  StepSeconds(sim_, rec_, 5.0);
  EXPECT_EQ(rec_.Names(), (Names{"interstitial load failed 6 The network is not started"}));
  EXPECT_FALSE(sim_.Second().RewardedVideoAvailable());
}

TEST_F(SecondNetworkTest, InterstitialLoadsAfterTheStart) {
  SecondProfile profile;
  profile.initSeconds = 1.0;
  profile.interstitial.loadSeconds = 0.5;
  // Without this the automatic video load would add its own entry to the list compared below.
  profile.rewarded.fill = false;
  sim_.Second().ApplyProfile(profile);
  sim_.Second().Initialize(kAppKey);
  sim_.Second().LoadInterstitial();  // asked before the start has completed
  // The request waits for the start, and its own delay counts from there: 1.0 + 0.5 = 1.5 s, or
  // frame 90. After 1.4 s, 84 frames, it must still be pending.
  StepSeconds(sim_, rec_, 1.4);
  EXPECT_FALSE(sim_.Second().InterstitialReady());
  StepSeconds(sim_, rec_, 0.1);
  EXPECT_TRUE(sim_.Second().InterstitialReady());
  ASSERT_EQ(rec_.Names(), (Names{"interstitial ready"}));
  EXPECT_EQ(rec_.Entries()[0].frame, 90);
}

TEST_F(SecondNetworkTest, InterstitialFailsWhenSetTo) {
  StartQuickly();
  // Changes the outcome only: the zero delay set by StartQuickly stays, so one frame is enough for
  // the failure to arrive.
  Command("ads second interstitial fail code 9 error \"Nothing today\"");
  sim_.Second().LoadInterstitial();
  StepFrames(sim_, rec_, 1);
  EXPECT_EQ(rec_.Names(), (Names{"interstitial load failed 9 Nothing today"}));
  EXPECT_FALSE(sim_.Second().InterstitialReady());
}

TEST_F(SecondNetworkTest, AShownInterstitialTakesTheFocus) {
  StartQuickly();
  sim_.Second().LoadInterstitial();
  StepFrames(sim_, rec_, 1);
  // Removes the "interstitial ready" entry, so the list below starts with the show.
  rec_.Clear();
  sim_.Second().ShowInterstitial();
  // Readiness goes inside the call, before anything has been reported, so a second show cannot use
  // the same ad.
  EXPECT_FALSE(sim_.Second().InterstitialReady());
  StepFrames(sim_, rec_, 1);
  EXPECT_EQ(rec_.Names(), (Names{"focus lost", "interstitial opened", "interstitial shown"}));
  EXPECT_EQ(sim_.Showing().fullScreen, FullScreenKind::SecondInterstitial);
  // ShowInterstitial was given no placement name, and the screen state then reports "default".
  EXPECT_EQ(sim_.Showing().fullScreenUnit, "default");
  StepSeconds(sim_, rec_, 5.0);
  EXPECT_EQ(rec_.Names(), (Names{"focus lost", "interstitial opened", "interstitial shown",
                                 "interstitial closed", "focus gained"}));
  for (const Recorded& e : rec_.Entries()) {
    // Comparing the two conditions checks both directions: focus entries come on the main thread,
    // and all others on a different one.
    EXPECT_EQ(e.thread == main_, e.what.rfind("focus", 0) == 0) << e.what;
  }
  // The game must load again after a show.
  StepSeconds(sim_, rec_, 5.0);
  // The delay is zero, so 5 s would have been ample for an automatic reload.
  EXPECT_FALSE(sim_.Second().InterstitialReady());
}

TEST_F(SecondNetworkTest, ARewardedVideoPaysThenClosesThenReloads) {
  StartQuickly();
  // The video that is already available stays available; the new reward applies to its show and
  // the 1 s delay to the load that follows. The 10 s play time from StartQuickly is kept.
  Command("ads second rewarded reward 5 type coins after 1");
  sim_.Second().ShowRewardedVideo("DoubleReward");
  // The flag drops at once, while the matching "video unavailable" entry follows in the next
  // frame, after the opening.
  EXPECT_FALSE(sim_.Second().RewardedVideoAvailable());
  StepFrames(sim_, rec_, 1);
  EXPECT_EQ(rec_.Names(),
            (Names{"focus lost", "video opened", "video unavailable", "video started"}));
  StepSeconds(sim_, rec_, 10.0);
  EXPECT_EQ(rec_.Names(), (Names{"focus lost", "video opened", "video unavailable", "video started",
                                 "video ended", "video rewarded DoubleReward 5 coins",
                                 "video closed", "focus gained"}));
  // The reload delay counts from the closing: opened in frame 1, closed 600 frames later in frame
  // 601, available again in frame 661.
  StepSeconds(sim_, rec_, 1.0);
  EXPECT_EQ(rec_.Names().back(), "video available");
  EXPECT_TRUE(sim_.Second().RewardedVideoAvailable());
}

TEST_F(SecondNetworkTest, SkipAndCloseOnTheSecondNetwork) {
  StartQuickly();
  sim_.Second().ShowRewardedVideo();
  StepFrames(sim_, rec_, 5);
  Command("ads skip");
  StepFrames(sim_, rec_, 1);
  // A skip leaves out both "video ended" and the reward, and goes straight to the closing.
  EXPECT_EQ(rec_.Names(), (Names{"focus lost", "video opened", "video unavailable", "video started",
                                 "video closed", "focus gained"}));
  rec_.Clear();
  StepFrames(sim_, rec_, 1);  // available again "after 0"
  ASSERT_TRUE(sim_.Second().RewardedVideoAvailable());
  sim_.Second().ShowRewardedVideo();
  StepFrames(sim_, rec_, 5);
  Command("ads close");
  StepFrames(sim_, rec_, 1);
  const Names names = rec_.Names();
  // Only the presence of the reward matters here, since its order is checked in the test above. No
  // placement or reward was named, so the defaults "default" and "1 reward" appear.
  EXPECT_NE(std::find(names.begin(), names.end(), "video rewarded default 1 reward"), names.end());
}

TEST_F(SecondNetworkTest, AvailabilityFollowsTheCommand) {
  StartQuickly();
  Command("ads second rewarded unavailable");
  EXPECT_FALSE(sim_.Second().RewardedVideoAvailable()) << "withdrawn at once";
  StepFrames(sim_, rec_, 1);
  EXPECT_EQ(rec_.Names(), (Names{"video unavailable"}));
  // Although the load delay is zero, no video comes back by itself while the setting is
  // unavailable.
  StepSeconds(sim_, rec_, 5.0);
  EXPECT_FALSE(sim_.Second().RewardedVideoAvailable());
  sim_.Second().ShowRewardedVideo();
  StepFrames(sim_, rec_, 1);
  EXPECT_EQ(rec_.Names().back(), "video show failed 4 No rewarded video is available");
  Command("ads second rewarded available after 2");
  // The delay runs from the command, so the video is there after exactly 2 s or 120 frames.
  StepSeconds(sim_, rec_, 2.0);
  EXPECT_EQ(rec_.Names().back(), "video available");
  EXPECT_TRUE(sim_.Second().RewardedVideoAvailable());
}

TEST_F(SecondNetworkTest, ShowWithoutAnAdFailsWithoutTakingFocus) {
  StartQuickly();
  // StartQuickly leaves a video ready but no interstitial, and the available video does not stand
  // in for it.
  sim_.Second().ShowInterstitial();
  StepFrames(sim_, rec_, 1);
  EXPECT_EQ(rec_.Names(), (Names{"interstitial show failed 4 No interstitial is ready"}));
}

TEST_F(SecondNetworkTest, AShowSetToFail) {
  StartQuickly();
  Command("ads second rewarded show fail show-error Broken");
  sim_.Second().ShowRewardedVideo();
  StepFrames(sim_, rec_, 1);
  // The failed show used the video up; with "after 0" the next one is there at once.
  EXPECT_EQ(rec_.Names(),
            (Names{"video show failed 7 Broken", "video unavailable", "video available"}));
  // The recorded list holds no focus entries either: a show that fails never takes the screen.
  EXPECT_EQ(sim_.Showing().fullScreen, FullScreenKind::None);
}

TEST_F(SecondNetworkTest, ClicksArriveWhileShowing) {
  StartQuickly();
  // The placement name given to the show is carried on to the click notification.
  sim_.Second().ShowRewardedVideo("P");
  StepFrames(sim_, rec_, 1);
  Command("ads click");
  StepFrames(sim_, rec_, 1);
  EXPECT_EQ(rec_.Names().back(), "video clicked P");
}

TEST_F(SecondNetworkTest, BothNetworksShareOneScreen) {
  StartQuickly();
  Command("ads primary interstitial * after 0 play 5");
  auto primary = sim_.Primary().CreateInterstitial("unit-a");
  primary->Load({});
  StepFrames(sim_, rec_, 1);
  primary->Show();
  // Made before any Tick, yet the primary network's Show has already claimed the screen. A refusal
  // for a busy screen keeps the video, unlike a show set to fail.
  sim_.Second().ShowRewardedVideo();
  EXPECT_TRUE(sim_.Second().RewardedVideoAvailable()) << "refused, so still available";
  StepFrames(sim_, rec_, 1);
  // Searches for the entry instead of comparing the whole list, which also holds the focus loss
  // caused by the primary ad.
  const Names names = rec_.Names();
  EXPECT_NE(std::find(names.begin(), names.end(),
                      "video show failed 5 Another full-screen ad is on screen"),
            names.end());
  EXPECT_EQ(sim_.Showing().fullScreen, FullScreenKind::PrimaryInterstitial);
  // The primary ad opened in the frame above, so these 300 frames reach its closing and free the
  // screen in the last one.
  StepSeconds(sim_, rec_, 5.0);
  sim_.Second().ShowRewardedVideo();  // the screen is free again
  StepFrames(sim_, rec_, 1);
  EXPECT_EQ(sim_.Showing().fullScreen, FullScreenKind::SecondRewarded);
}

TEST_F(SecondNetworkTest, PauseIsReported) {
  engine::Log::Clear();
  // Works before Initialize and needs no stepping: both the flag and the log line are there when
  // the call returns.
  sim_.Second().ReportPause(true);
  EXPECT_TRUE(sim_.Second().Paused());
  EXPECT_TRUE(engine::Log::Contains("second ads: application paused"));
  sim_.Second().ReportPause(false);
  EXPECT_FALSE(sim_.Second().Paused());
  EXPECT_TRUE(engine::Log::Contains("second ads: application resumed"));
}

TEST_F(SecondNetworkTest, ASecondInitializeIsIgnored) {
  engine::Log::Clear();
  sim_.Second().Initialize(kAppKey);
  // The second call is noted in the log at once, so the test does not step any frames.
  sim_.Second().Initialize(kAppKey);
  EXPECT_TRUE(engine::Log::Contains("Initialize called again"));
}

}  // namespace
}  // namespace services
