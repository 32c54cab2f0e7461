/*
 * Drives the simulated primary ad network frame by frame and checks the order, frame and thread of
 * what it reports. Listeners write named entries to the shared recorder rec_, text commands set
 * how a unit loads and plays, and the step helpers advance simulated time so that due events are
 * delivered. A call on a handle reports nothing by itself, so a test steps or ticks between a call
 * and the entries it expects, although flags such as IsLoaded may change inside the call. The last
 * two tests build their own network or simulation, because they need to destroy it or run it more
 * than once.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ads_test_support.h"
#include "platform/services/ad_simulation.h"
#include "platform/services/main_thread_queue.h"

namespace services {
namespace {

using namespace testing;  // the network tests' recorder, steppers and fixture

// Adds watchers and ready-loaded handles to the base fixture, which supplies sim_, rec_, main_ and
// Command. A watcher has to be attached before the load or show whose entries a test expects.
class PrimaryNetworkTest : public AdNetworkTest {
 protected:
  // The listeners copy the name and the recorder's address because they run later, on the network
  // thread, when this function's parameters are gone. Code and message go into one text, so a
  // single comparison covers both: "v failed to show 4 The ad is not loaded".
  void Watch(FullScreenHandle& h, const std::string& name) {
    Recorder* rec = &rec_;
    h.OnLoaded().Add([rec, name] { rec->Add(name + " loaded"); });
    h.OnFailedToLoad().Add([rec, name](const AdError& e) {
      rec->Add(name + " failed to load " + std::to_string(e.code) + " " + e.message);
    });
    h.OnOpened().Add([rec, name] { rec->Add(name + " opened"); });
    h.OnFailedToShow().Add([rec, name](const AdError& e) {
      rec->Add(name + " failed to show " + std::to_string(e.code) + " " + e.message);
    });
    h.OnClicked().Add([rec, name] { rec->Add(name + " clicked"); });
    h.OnClosed().Add([rec, name] { rec->Add(name + " closed"); });
  }

  void Watch(RewardedHandle& h, const std::string& name) {
    // The cast picks the FullScreenHandle overload. Without it the call would match this same
    // overload again and recurse without end.
    Watch(static_cast<FullScreenHandle&>(h), name);
    Recorder* rec = &rec_;
    h.OnEarnedReward().Add([rec, name](const Reward& r) {
      // The cast keeps the text whole: std::to_string would print a floating 2 as 2.000000. A
      // fraction would be cut off, so tests should use whole amounts.
      rec->Add(name + " reward " + std::to_string(static_cast<int>(r.amount)) + " " + r.type);
    });
  }

  // Banners get no show-failure or click listener here; a click on one shows up as "opened" and
  // later "closed".
  void Watch(BannerHandle& h, const std::string& name) {
    Recorder* rec = &rec_;
    h.OnLoaded().Add([rec, name] { rec->Add(name + " loaded"); });
    h.OnFailedToLoad().Add([rec, name](const AdError& e) {
      rec->Add(name + " failed to load " + std::to_string(e.code) + " " + e.message);
    });
    h.OnOpened().Add([rec, name] { rec->Add(name + " opened"); });
    h.OnClosed().Add([rec, name] { rec->Add(name + " closed"); });
  }

  // Steps a single frame, so the unit must be set to load at once with "after 0"; the default 1 s
  // load would fail the assertion. Clearing the recorder lets the caller's expected lists start at
  // the show. A failed ASSERT returns from this helper only, not from the test that called it.
  template <class Handle>
  void LoadNow(Handle& h) {
    h.Load(LoadRequest{});
    StepFrames(sim_, rec_, 1);
    ASSERT_TRUE(h.IsLoaded());
    rec_.Clear();
  }

  // After `config`, the interstitial of unit-a (or rewarded video-a) loaded and watched as "i"
  // (or "v"), the start of most show tests.
  std::shared_ptr<InterstitialHandle> LoadedInterstitial(std::string_view config) {
    Command(config);
    auto h = sim_.Primary().CreateInterstitial("unit-a");
    Watch(*h, "i");
    LoadNow(*h);
    return h;
  }

  std::shared_ptr<RewardedHandle> LoadedRewarded(std::string_view config) {
    Command(config);
    auto h = sim_.Primary().CreateRewarded("video-a");
    Watch(*h, "v");
    LoadNow(*h);
    return h;
  }
};

TEST_F(PrimaryNetworkTest, LoadsFillOrFailPerUnit) {
  Command("ads primary interstitial unit-b fail code 2 error \"Network error\"");
  auto a = sim_.Primary().CreateInterstitial("unit-a");
  auto b = sim_.Primary().CreateInterstitial("unit-b");
  Watch(*a, "a");
  Watch(*b, "b");
  a->Load({});
  b->Load({});
  EXPECT_FALSE(a->IsLoaded());
  StepFrames(sim_, rec_, 59);  // the default load takes 1 s
  EXPECT_TRUE(rec_.Names().empty());
  StepFrames(sim_, rec_, 1);
  // Both loads fall due in the same frame, and a, which was requested first, is reported first.
  EXPECT_EQ(rec_.Names(), (Names{"a loaded", "b failed to load 2 Network error"}));
  for (const Recorded& e : rec_.Entries())
    EXPECT_EQ(e.frame, 60) << e.what;
  EXPECT_TRUE(a->IsLoaded());
  EXPECT_FALSE(b->IsLoaded());
  EXPECT_EQ(a->UnitId(), "unit-a");

  // Back to filling: the next load of unit-b fills.
  Command("ads primary interstitial unit-b fill");
  // The handle that failed is loaded again: a failure does not use it up, and the new setting
  // applies although the handle was created while the unit was set to fail.
  b->Load({});
  StepSeconds(sim_, rec_, 1.0);
  EXPECT_TRUE(b->IsLoaded());
}

TEST_F(PrimaryNetworkTest, KindsAreConfiguredSeparately) {
  // Only the rewarded kind is set to fail, and both handles use one unit id. Settings looked up by
  // id alone would make the interstitial fail too.
  Command("ads primary rewarded * fail");
  auto i = sim_.Primary().CreateInterstitial("same-unit");
  auto r = sim_.Primary().CreateRewarded("same-unit");
  i->Load({});
  r->Load({});
  StepSeconds(sim_, rec_, 1.0);
  EXPECT_TRUE(i->IsLoaded());
  EXPECT_FALSE(r->IsLoaded());
}

TEST_F(PrimaryNetworkTest, NotificationsArriveOnTheNetworkThreadFocusOnTheMainThread) {
  Command("ads primary interstitial * after 0 play 1");
  auto h = sim_.Primary().CreateInterstitial("unit-a");
  Watch(*h, "i");
  h->Load({});
  StepFrames(sim_, rec_, 1);
  h->Show();
  StepSeconds(sim_, rec_, 2.0);
  const auto entries = rec_.Entries();
  // The five are loaded, focus lost, opened, closed and focus gained; 2 s leave room for the
  // opening frame and the 1 s of play.
  ASSERT_EQ(entries.size(), 5u);
  for (const Recorded& e : entries) {
    // Searching backwards from position 0 can match only at the start of the text, so this is a
    // prefix test.
    if (e.what.rfind("focus", 0) == 0) {
      EXPECT_EQ(e.thread, main_) << e.what;
    } else {
      EXPECT_NE(e.thread, main_) << e.what;
      EXPECT_EQ(e.thread, sim_.Primary().NetworkThreadId()) << e.what;
    }
  }
}

TEST_F(PrimaryNetworkTest, NothingArrivesInsideTheCallThatCausedIt) {
  Command("ads primary interstitial * after 0");
  auto h = sim_.Primary().CreateInterstitial("unit-a");
  Watch(*h, "i");
  h->Load({});
  EXPECT_TRUE(rec_.Names().empty());
  EXPECT_FALSE(h->IsLoaded());
  sim_.Tick(0);  // due at once: delivered by the next Tick, even a Tick of no time
  EXPECT_EQ(rec_.Names(), (Names{"i loaded"}));
  h->Show();
  // Still just the load entry: focus loss and opening wait for a Tick, and none follows the Show.
  EXPECT_TRUE(rec_.Names().size() == 1u);
}

TEST_F(PrimaryNetworkTest, ListenersMayRequestAgainFromTheNetworkThread) {
  // The ad manager's rotation: units A and B fail, C fills; each failure requests the next unit
  // from inside the failure notification.
  Command("ads primary interstitial * after 0");
  // The named settings come on top of the wildcard one: A and B fail but keep its zero delay, as
  // frames 1 and 2 below show.
  Command("ads primary interstitial A fail");
  Command("ads primary interstitial B fail");
  const std::vector<std::string> units{"A", "B", "C"};
  // Guards index and made, which the main thread uses for the first request and the network thread
  // for the following ones.
  std::mutex mutex;
  int index = 0;
  std::vector<std::shared_ptr<InterstitialHandle>> made;
  // A std::function held by reference lets the failure listener call request again. The listeners
  // refer to these locals, so the stepping has to finish before the test returns.
  std::function<void()> request = [&] {
    std::lock_guard lock(mutex);
    auto h = sim_.Primary().CreateInterstitial(units[index]);
    const std::string unit = units[index];
    h->OnFailedToLoad().Add([&, unit](const AdError&) {
      rec_.Add("failed " + unit);
      bool again = false;
      {
        // This inner scope releases the lock before request() runs. request() takes the same
        // mutex, which is not recursive, so calling it with the lock held would block the thread
        // on itself. request() can hold the lock across Load because no notification arrives
        // inside that call.
        std::lock_guard inner(mutex);
        // The index goes 0, 1, 2 and stops there, so units[index] stays in range even if C failed
        // as well.
        if (index < 2) {
          ++index;
          again = true;
        }
      }
      if (again) request();
    });
    h->OnLoaded().Add([&, unit] { rec_.Add("loaded " + unit); });
    made.push_back(h);
    h->Load({});
  };
  request();
  StepFrames(sim_, rec_, 5);
  const auto entries = rec_.Entries();
  ASSERT_EQ(rec_.Names(), (Names{"failed A", "failed B", "loaded C"}));
  // A request made during a Tick completes at the next Tick at the earliest.
  EXPECT_EQ(entries[0].frame, 1);
  EXPECT_EQ(entries[1].frame, 2);
  EXPECT_EQ(entries[2].frame, 3);
  std::lock_guard lock(mutex);
  EXPECT_TRUE(made.back()->IsLoaded());
}

TEST_F(PrimaryNetworkTest, AShownInterstitialTakesTheFocusThenCloses) {
  auto h = LoadedInterstitial("ads primary interstitial * after 0 play 5");
  // The frames below are counted from here, so they do not depend on how many the loading took.
  const int shownAt = rec_.Frame();
  h->Show();
  EXPECT_FALSE(h->IsLoaded()) << "showing clears the loaded flag";
  // The screen is claimed inside Show, but the ad counts as started only after the next Tick.
  // Another show made in between already finds the screen busy.
  AdScreenState state = sim_.Showing();
  EXPECT_EQ(state.fullScreen, FullScreenKind::PrimaryInterstitial);
  EXPECT_FALSE(state.fullScreenStarted);

  StepFrames(sim_, rec_, 1);
  EXPECT_EQ(rec_.Names(), (Names{"focus lost", "i opened"}));
  state = sim_.Showing();
  EXPECT_TRUE(state.fullScreenStarted);
  EXPECT_EQ(state.fullScreenUnit, "unit-a");
  EXPECT_DOUBLE_EQ(state.playSeconds, 5.0);
  EXPECT_NEAR(state.remainingSeconds, 5.0, 1e-9);

  // 5 s are 300 frames of 1/60 s. The opening frame uses up no play time, so after 299 more frames
  // 1/60 s is left, and the ad closes at shownAt + 1 + 300 = shownAt + 301.
  StepFrames(sim_, rec_, 299);
  EXPECT_EQ(rec_.Names().size(), 2u);
  EXPECT_NEAR(sim_.Showing().remainingSeconds, 1.0 / 60.0, 1e-6);

  StepFrames(sim_, rec_, 1);
  EXPECT_EQ(rec_.Names(), (Names{"focus lost", "i opened", "i closed", "focus gained"}));
  const auto entries = rec_.Entries();
  EXPECT_EQ(entries[0].frame, shownAt + 1);
  EXPECT_EQ(entries[2].frame, shownAt + 301);
  EXPECT_EQ(entries[3].frame, shownAt + 301);
  EXPECT_EQ(sim_.Showing().fullScreen, FullScreenKind::None);
}

TEST_F(PrimaryNetworkTest, ARewardedVideoWatchedToTheEndPaysBeforeItCloses) {
  auto h = LoadedRewarded("ads primary rewarded * after 0 play 15 reward 2 type gems");
  h->Show();
  // One second more than the 15 s of play, which leaves room for the opening frame and the closing
  // entries.
  StepSeconds(sim_, rec_, 16);
  EXPECT_EQ(rec_.Names(),
            (Names{"focus lost", "v opened", "v reward 2 gems", "v closed", "focus gained"}));
}

TEST_F(PrimaryNetworkTest, RewardListenersPostToTheMainThreadQueue) {
  // The game's pattern: the listener posts; the callback runs in the frame's drain.
  Command("ads primary rewarded * after 0 play 1");
  MainThreadQueue queue;
  std::thread::id ranOn;
  int rewards = 0;
  auto h = sim_.Primary().CreateRewarded("video-a");
  // The listener runs on the network thread and only posts. The counter and thread id are written
  // in the drain on the main thread, so they need no lock, and the posted callback uses the test's
  // locals rather than the Reward reference.
  h->OnEarnedReward().Add([&](const Reward&) {
    queue.Post([&] {
      ranOn = std::this_thread::get_id();
      ++rewards;
    });
  });
  LoadNow(*h);
  h->Show();
  // 120 frames are 2 s, enough for the opening and 1 s of play. Draining after each Tick picks up
  // what that Tick posted; without a drain, rewards would stay 0.
  for (int frame = 0; frame < 120; ++frame) {
    sim_.Tick(testing::kFrame);
    queue.Drain();
  }
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(ranOn, main_);
}

TEST_F(PrimaryNetworkTest, CloseEndsTheAdEarlyAsIfWatched) {
  auto h = LoadedRewarded("ads primary rewarded * after 0 play 30");
  h->Show();
  StepFrames(sim_, rec_, 10);
  Command("ads close");
  // The command takes effect in the next Tick, 10 frames into a 30 s video, so all the closing
  // entries belong to the following frame.
  const int closedAt = rec_.Frame() + 1;
  StepFrames(sim_, rec_, 1);
  EXPECT_EQ(rec_.Names(),
            (Names{"focus lost", "v opened", "v reward 1 reward", "v closed", "focus gained"}));
  EXPECT_EQ(rec_.Entries().back().frame, closedAt);
  // ApplyCommand answers with an empty string on success and with a message when it refuses.
  EXPECT_NE(sim_.ApplyCommand("ads close"), "") << "nothing is on screen any more";
}

TEST_F(PrimaryNetworkTest, SkipClosesTheVideoWithoutReward) {
  auto h = LoadedRewarded("ads primary rewarded * after 0 play 30");
  h->Show();
  StepFrames(sim_, rec_, 10);
  // The same moment as in the close test above; the one difference in the entries is the missing
  // reward.
  Command("ads skip");
  StepFrames(sim_, rec_, 1);
  EXPECT_EQ(rec_.Names(), (Names{"focus lost", "v opened", "v closed", "focus gained"}));
}

TEST_F(PrimaryNetworkTest, CloseBeforeTheAdIsOnScreenClosesItAtTheNextTick) {
  auto h = LoadedInterstitial("ads primary interstitial * after 0 play 30");
  h->Show();
  // Given between Show and the first Tick. The ad still goes through opening and closing in that
  // one Tick, so each focus loss keeps its matching gain.
  Command("ads close");
  StepFrames(sim_, rec_, 1);
  EXPECT_EQ(rec_.Names(), (Names{"focus lost", "i opened", "i closed", "focus gained"}));
}

TEST_F(PrimaryNetworkTest, AVideoSetToSkipPaysNothing) {
  auto h = LoadedRewarded("ads primary rewarded video-a after 0 play 2 skip");
  h->Show();
  StepSeconds(sim_, rec_, 3);
  EXPECT_EQ(rec_.Names(), (Names{"focus lost", "v opened", "v closed", "focus gained"}));
}

TEST_F(PrimaryNetworkTest, ShowWithoutALoadedAdFailsWithoutTakingFocus) {
  auto h = sim_.Primary().CreateRewarded("video-a");
  Watch(*h, "v");
  h->Show();
  EXPECT_TRUE(rec_.Names().empty());
  StepFrames(sim_, rec_, 1);
  // The refusal is reported at the next Tick like any other event. Code 4 means nothing was
  // loaded, as opposed to 5 for a busy screen and 7 for a show set to fail.
  EXPECT_EQ(rec_.Names(), (Names{"v failed to show 4 The ad is not loaded"}));
  EXPECT_EQ(sim_.Showing().fullScreen, FullScreenKind::None);
}

TEST_F(PrimaryNetworkTest, AShowSetToFailReportsItsMessage) {
  auto h = LoadedRewarded("ads primary rewarded * after 0 show fail show-error \"Video broke\"");
  h->Show();
  // A show that is set to fail still uses the ad up, unlike one refused because the screen is
  // busy.
  EXPECT_FALSE(h->IsLoaded());
  StepSeconds(sim_, rec_, 1);
  EXPECT_EQ(rec_.Names(), (Names{"v failed to show 7 Video broke"}));
}

TEST_F(PrimaryNetworkTest, OnlyOneFullScreenAdAtATime) {
  Command("ads primary interstitial * after 0 play 5");
  auto first = sim_.Primary().CreateInterstitial("unit-a");
  auto second = sim_.Primary().CreateInterstitial("unit-b");
  Watch(*first, "first");
  Watch(*second, "second");
  first->Load({});
  second->Load({});
  StepFrames(sim_, rec_, 1);
  rec_.Clear();
  first->Show();
  // No Tick lies between the two shows, so this one is refused because the first claimed the
  // screen inside its own call.
  second->Show();
  EXPECT_TRUE(second->IsLoaded()) << "a show refused for a busy screen keeps the ad";
  StepFrames(sim_, rec_, 1);
  EXPECT_EQ(rec_.Names(), (Names{"focus lost", "first opened",
                                 "second failed to show 5 Another full-screen ad is on screen"}));
}

TEST_F(PrimaryNetworkTest, ClickOnAFullScreenAd) {
  auto h = LoadedInterstitial("ads primary interstitial * after 0 play 5");
  h->Show();
  StepFrames(sim_, rec_, 1);
  Command("ads click");
  StepFrames(sim_, rec_, 1);
  EXPECT_EQ(rec_.Names(), (Names{"focus lost", "i opened", "i clicked"}));
}

TEST_F(PrimaryNetworkTest, BannerShowsOnceLoadedHidesAndIsDestroyed) {
  auto b = sim_.Primary().CreateBanner("banner-1", BannerSize::Standard(), BannerPosition::Top);
  Watch(*b, "b");
  EXPECT_EQ(b->Position(), BannerPosition::Top);
  EXPECT_EQ(b->Size(), BannerSize::Standard());
  b->Load({});
  // A banner has no separate first show: it stays off screen while loading and appears by itself
  // once the load completes.
  EXPECT_FALSE(sim_.Showing().BannerVisible());
  StepSeconds(sim_, rec_, 1.0);
  EXPECT_EQ(rec_.Names(), (Names{"b loaded"}));
  ASSERT_EQ(sim_.Showing().banners.size(), 1u);
  EXPECT_EQ(sim_.Showing().banners[0],
            (VisibleBanner{"banner-1", BannerPosition::Top, BannerSize{320, 50}}));
  // Hide, Show and Destroy change what is on screen within the call, so no stepping is needed
  // before each check.
  b->Hide();
  EXPECT_FALSE(sim_.Showing().BannerVisible());
  b->Show();
  EXPECT_TRUE(sim_.Showing().BannerVisible());
  b->Destroy();
  EXPECT_FALSE(sim_.Showing().BannerVisible());
  EXPECT_FALSE(b->IsLoaded());
  b->Load({});
  // 2 s are twice the default load time, so a load still being carried out would have reported by
  // now.
  StepSeconds(sim_, rec_, 2.0);
  EXPECT_EQ(rec_.Names(), (Names{"b loaded"})) << "a destroyed banner delivers nothing more";
}

TEST_F(PrimaryNetworkTest, AFailedBannerIsNotShown) {
  Command("ads primary banner bottom-unit fail");
  auto b =
      sim_.Primary().CreateBanner("bottom-unit", BannerSize::Standard(), BannerPosition::Bottom);
  Watch(*b, "b");
  b->Load({});
  StepSeconds(sim_, rec_, 1.0);
  // The command gives neither code nor text, so the failure carries the defaults, 3 and "No fill".
  EXPECT_EQ(rec_.Names(), (Names{"b failed to load 3 No fill"}));
  EXPECT_FALSE(sim_.Showing().BannerVisible());
  EXPECT_NE(sim_.ApplyCommand("ads click"), "");
}

TEST_F(PrimaryNetworkTest, ClickingTheBannerOpensItsTarget) {
  Command("ads primary banner * after 0 play 3");
  auto b = sim_.Primary().CreateBanner("banner-1", BannerSize::Standard(), BannerPosition::Top);
  Watch(*b, "b");
  LoadNow(*b);
  Command("ads click");
  StepFrames(sim_, rec_, 1);
  EXPECT_EQ(rec_.Names(), (Names{"focus lost", "b opened"}));
  // The banner's target occupies the full screen for the 3 s set by "play", and the banner itself
  // stays visible afterwards.
  EXPECT_EQ(sim_.Showing().fullScreen, FullScreenKind::PrimaryBannerTarget);
  StepSeconds(sim_, rec_, 3.0);
  EXPECT_EQ(rec_.Names(), (Names{"focus lost", "b opened", "b closed", "focus gained"}));
  EXPECT_TRUE(sim_.Showing().BannerVisible());
}

TEST_F(PrimaryNetworkTest, DestroyingABannerWithALoadPendingCancelsIt) {
  auto b = sim_.Primary().CreateBanner("banner-1", BannerSize::Standard(), BannerPosition::Top);
  Watch(*b, "b");
  b->Load({});
  b->Destroy();
  StepSeconds(sim_, rec_, 2.0);
  EXPECT_TRUE(rec_.Names().empty());
}

TEST_F(PrimaryNetworkTest, AHandleTheCallerDroppedStillDelivers) {
  auto h = sim_.Primary().CreateInterstitial("unit-a");
  Watch(*h, "dropped");
  h->Load({});
  // Drops the test's only reference before the load is due. The listeners must survive until
  // delivery, so the network cannot depend on the caller keeping the handle.
  h.reset();
  StepSeconds(sim_, rec_, 1.0);
  EXPECT_EQ(rec_.Names(), (Names{"dropped loaded"}));
}

TEST_F(PrimaryNetworkTest, ADestroyedHandleDeliversNothing) {
  auto h = sim_.Primary().CreateInterstitial("unit-a");
  Watch(*h, "i");
  h->Load({});
  h->Destroy();
  // A destroyed handle is silent even here: a live one without an ad would report failure 4.
  h->Show();
  StepSeconds(sim_, rec_, 1.0);
  EXPECT_TRUE(rec_.Names().empty());
  EXPECT_FALSE(h->IsLoaded());
}

TEST_F(PrimaryNetworkTest, InitializeCompletesOnTheNetworkThread) {
  PrimaryProfile profile;
  // 0.5 s are 30 frames, so 29 steps must deliver nothing and the next one must complete the
  // start.
  profile.initSeconds = 0.5;
  sim_.Primary().ApplyProfile(profile);
  std::thread::id on;
  bool ready = false;
  sim_.Primary().Initialize([&](const InitStatus& status) {
    on = std::this_thread::get_id();
    ready = status.ready;
    rec_.Add("initialised");
  });
  StepFrames(sim_, rec_, 29);
  EXPECT_TRUE(rec_.Names().empty());
  StepFrames(sim_, rec_, 1);
  EXPECT_EQ(rec_.Names(), (Names{"initialised"}));
  EXPECT_TRUE(ready);
  EXPECT_EQ(on, sim_.Primary().NetworkThreadId());
  sim_.Primary().Initialize(nullptr);  // an empty callback is fine
  StepFrames(sim_, rec_, 60);
}

TEST(PrimaryNetworkLifetime, HandlesOutliveTheNetworkHarmlessly) {
  auto network = std::make_unique<SimulatedPrimaryNetwork>();
  auto h = network->CreateRewarded("video-a");
  auto b = network->CreateBanner("banner-1", BannerSize::Standard(), BannerPosition::Top);
  h->Load({});
  b->Load({});
  // The handles now outlive their network. Each later call has to notice that it is gone and do
  // nothing, and a load requested earlier must not leave the handle looking loaded.
  network.reset();
  h->Load({});
  h->Show();
  b->Hide();
  b->Destroy();
  EXPECT_FALSE(h->IsLoaded());
  EXPECT_FALSE(b->IsLoaded());
}

TEST(PrimaryNetworkDeterminism, TheSameRunDeliversAtTheSameFrames) {
  // Returns text and frame only. Thread ids are left out because they may differ between runs that
  // are otherwise the same.
  auto run = [] {
    Recorder rec;
    std::vector<std::pair<std::string, int>> out;
    {
      // The simulation lives in an inner scope so that it ends before the recorder its listeners
      // write to, and before the entries are read.
      AdSimulation sim;
      testing::RecordFocus(sim, rec);
      EXPECT_EQ(sim.ApplyCommand("ads primary interstitial * after 0.7 play 2.5"), "");
      EXPECT_EQ(sim.ApplyCommand("ads primary rewarded * after 1.3 play 4"), "");
      auto i = sim.Primary().CreateInterstitial("i");
      auto r = sim.Primary().CreateRewarded("r");
      i->OnLoaded().Add([&] { rec.Add("i loaded"); });
      i->OnClosed().Add([&] { rec.Add("i closed"); });
      r->OnLoaded().Add([&] { rec.Add("r loaded"); });
      r->OnEarnedReward().Add([&](const Reward&) { rec.Add("r reward"); });
      r->OnClosed().Add([&] { rec.Add("r closed"); });
      i->Load({});
      r->Load({});
      for (int frame = 0; frame < 900; ++frame) {
        // The frame number moves on before the Tick, so whatever that Tick delivers is recorded
        // under its own frame.
        rec.NextFrame();
        sim.Tick(testing::kFrame);
        // The loads take 42 and 78 frames, so both ads are ready by now. The interstitial plays
        // for 150 frames and is gone well before frame 400, and the 240 frames of the video end
        // before 900.
        if (frame == 100) i->Show();
        if (frame == 400) r->Show();
      }
    }
    for (const auto& e : rec.Entries())
      out.emplace_back(e.what, e.frame);
    return out;
  };
  const auto first = run();
  // Two loads, four focus changes, two closings and one reward; openings are not recorded here.
  EXPECT_EQ(first.size(), 9u);
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(run(), first);
}

}  // namespace
}  // namespace services
