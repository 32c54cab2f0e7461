// The front end in an offscreen window: the player's input reaches the runtime (and scripted
// runs keep it out), and F2 saves a screenshot. Events are pushed through SDL, the backend
// this build uses.
#include "app/desktop/frontend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "alloc_counter.h"
#include "app/frame_loop.h"
#include "common/run_game.h"
#include "common/runtime_fixture.h"
#include "desktop_test_support.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/ui_events.h"
#include "platform/engine/ui/ui_layout.h"

namespace {

// Opens a front end over the fixture's runtime, with a scene of one centred button. Tests queue
// SDL events and then call HandleEvents, or run a whole frame, to deliver them; clicks_ counts the
// presses that reached the button.
class FrontendTest : public testing_support::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    desktop::FrontendOptions options;
    options.window = {"test", 800, 600, true, false, false};
    options.contentRoot = QUARRIMO_CONTENT_DIR;
    options.screenshotsDir = shots_.path + "/screenshots";
    std::string error;
    frontend_ = desktop::Frontend::Open(options, error);
    // A fatal failure here leaves SetUp at once and skips the test body. TearDown still runs, and
    // resetting a null front end does nothing.
    ASSERT_TRUE(frontend_) << error;
    // The button is 200 by 80 layout units about the centre. At this window's scale of 0.625 that
    // is 125 by 50 pixels, which the tests' click and sample points rely on.
    LoadScene(R"([{"name": "Canvas", "components": [{"type": "UiRoot"}], "children": [
        {"name": "Ok", "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "size": [200, 80]},
         "components": [{"type": "ImageView", "sprite": "button"}, {"type": "Button"}]}]}])");
    Find("Ok")->Get<engine::Button>()->clicked.Subscribe([this] { ++clicks_; });
  }
  void TearDown() override {
    // Taken down in the reverse of SetUp's order, so the front end is gone before the fixture
    // clears up what it was running on.
    frontend_.reset();
    RuntimeFixture::TearDown();
  }
  // SDL copies the event into its queue, so a local one may be pushed. It returns 1 when queued, 0
  // when a filter dropped it and a negative number on error.
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  static void Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    Push(e);
  }
  // Press and release are queued together, so a single HandleEvents call sees the whole click.
  static void Click(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    Push(e);
    e.type = SDL_MOUSEBUTTONUP;
    Push(e);
  }
  // The button's centre in window pixels, through the UI scale.
  SDL_Point OkCentre() {
    // Placement is in layout units and SDL's mouse is in pixels: the centre (640, 480) times 0.625
    // gives (400, 300). The tests call HandleEvents first, so the layout size fits the window.
    engine::UiPlacement p;
    EXPECT_TRUE(engine::PlaceOnScreen(*Find("Ok"), rt().Ui().ScreenSize(), p));
    float s = frontend_->View().scale;
    return {int((p.rect.x + p.rect.w / 2) * s), int((p.rect.y + p.rect.h / 2) * s)};
  }

  testing_support::TempDir shots_;
  std::unique_ptr<desktop::Frontend> frontend_;
  int clicks_ = 0;
};

TEST_F(FrontendTest, MouseClicksPressButtonsWhereTheyAreDrawn) {
  ASSERT_TRUE(frontend_->HandleEvents(rt(), true));
  EXPECT_EQ(rt().Ui().ScreenSize(), (engine::Vec2{1280, 960}))
      << "the layout size of an 800x600 window";
  SDL_Point ok = OkCentre();
  EXPECT_EQ(ok.x, 400);
  EXPECT_EQ(ok.y, 300);
  Click(ok.x, ok.y);
  frontend_->HandleEvents(rt(), true);
  EXPECT_EQ(clicks_, 1);
  Click(ok.x + 70, ok.y);  // 70 px is 112 layout units: beyond the button's half width
  frontend_->HandleEvents(rt(), true);
  EXPECT_EQ(clicks_, 1) << "a click beside the button pressed it";
  // This spot pressed the button a moment ago, so the false flag is all that can keep the count at
  // 1.
  Click(ok.x, ok.y);
  frontend_->HandleEvents(rt(), false);
  EXPECT_EQ(clicks_, 1) << "a scripted run took the mouse";
}

TEST_F(FrontendTest, FocusAndMinimisingReachTheRuntimeOnlyInPlay) {
  // The rows build on each other, each starting from the state the last one left. The first and
  // last pass false, so their events must change nothing; the four between them are in play.
  struct Step {
    Uint8 event;
    bool playerInput;
    bool focus, paused;  // afterwards
  } steps[] = {
      {SDL_WINDOWEVENT_FOCUS_LOST, false, true, false},
      {SDL_WINDOWEVENT_FOCUS_LOST, true, false, false},
      {SDL_WINDOWEVENT_MINIMIZED, true, false, true},
      {SDL_WINDOWEVENT_RESTORED, true, false, false},
      {SDL_WINDOWEVENT_FOCUS_GAINED, true, true, false},
      {SDL_WINDOWEVENT_MINIMIZED, false, true, false},
  };
  // Each change reaches the game's hooks once, however often the system repeats it.
  struct Hooks : engine::Component {
    // Counting the calls, rather than reading the state, shows up a repeated notification. Rows
    // two and five change the focus and rows three and four the pause, hence 2 of each.
    int focus = 0, pause = 0;
    void OnFocusChanged(bool) override { ++focus; }
    void OnPauseChanged(bool) override { ++pause; }
  };
  Hooks* hooks = Find("Canvas")->Add<Hooks>();
  for (const Step& s : steps) {
    Window(s.event);
    EXPECT_TRUE(frontend_->HandleEvents(rt(), s.playerInput));
    EXPECT_EQ(rt().HasFocus(), s.focus) << int(s.event) << " " << s.playerInput;
    EXPECT_EQ(rt().IsPaused(), s.paused) << int(s.event) << " " << s.playerInput;
  }
  EXPECT_EQ(hooks->focus, 2);
  EXPECT_EQ(hooks->pause, 2);
  // The runtime already has focus and is not paused, so neither event is a change and no hook may
  // run.
  Window(SDL_WINDOWEVENT_RESTORED);  // as after un-maximising
  Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  frontend_->HandleEvents(rt(), true);
  EXPECT_EQ(hooks->focus, 2);
  EXPECT_EQ(hooks->pause, 2);
  // Closing gets through with player input off, unlike the focus and minimise events above.
  Window(SDL_WINDOWEVENT_CLOSE);
  EXPECT_FALSE(frontend_->HandleEvents(rt(), false)) << "closing the window ends the run";
}

TEST_F(FrontendTest, F2SavesTheFrameInTheScreenshotsFolder) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_F2;
  Push(e);
  // The key is handled and the picture written within this one frame, as the folder is read
  // straight afterwards. The loop object is a temporary; the front end is what carries over to the
  // next frame.
  ASSERT_TRUE(FrameLoop(rt(), frontend_.get()).Frame(1.0 / 60, true));
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(shots_.path + "/screenshots"))
    files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".png");
  desktop::Pixels p = desktop_test::ReadPng(files[0].string());
  ASSERT_EQ(p.width, 800);
  ASSERT_EQ(p.height, 600);
  // The button is drawn in the middle of the frame, over the plain backdrop.
  EXPECT_GT(desktop_test::Distance(desktop_test::Mean(p, 390, 290, 20, 20),
                                   desktop_test::Mean(p, 10, 10, 20, 20)),
            100);
  // A second frame with no new key event: a press that was not used up would save another file
  // here.
  ASSERT_TRUE(FrameLoop(rt(), frontend_.get()).Frame(1.0 / 60, true));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shots_.path + "/screenshots"),
                          std::filesystem::directory_iterator()),
            1)
      << "one press, one screenshot";
}

// (The offscreen surface keeps its first size, so the window only shrinks here.)
TEST_F(FrontendTest, TheLayoutAndThePointerFollowAResizedWindow) {
  // 640 / 1280 would be a scale of 0.5, below the least allowed, so 0.6 applies and the layout
  // becomes about 1066.7 by 600 units.
  frontend_->GetWindow().SetSize(640, 360);
  ASSERT_TRUE(frontend_->HandleEvents(rt(), true));
  // Half the reference size: the unit shrinks to its least, 0.6 pixels, and the layout space
  // grows to fill the window.
  EXPECT_EQ(rt().Ui().ScreenSize(), (engine::Vec2{640 / 0.6f, 360 / 0.6f}));
  const desktop::Pixels& p = frontend_->Capture(rt());
  ASSERT_EQ(p.width, 640);
  // The 200x80 button is 120x48 pixels now, still in the middle.
  EXPECT_GT(desktop_test::Mean(p, 320 - 55, 180 - 2, 4, 4).g, 150);
  // Half the button's width is 60 pixels, so its left edge is at 260. The sample above covers 265
  // to 268, just inside, and this one 254 to 257, just outside.
  EXPECT_LT(desktop_test::Mean(p, 320 - 66, 180 - 2, 4, 4).g, 60);
  // Pixel 365 is about 608 layout units, inside the button's right edge at about 633.
  Click(320 + 45, 180);
  frontend_->HandleEvents(rt(), true);
  EXPECT_EQ(clicks_, 1);
}

TEST_F(FrontendTest, AnIdleFrameAllocatesNothing) {
  FrameLoop loop(rt(), frontend_.get());
  // Two frames run before the counter exists, so storage that is set up on first use and then kept
  // does not count. The same loop serves all three frames for that reason.
  ASSERT_TRUE(loop.Frame(1.0 / 60, true));
  ASSERT_TRUE(loop.Frame(1.0 / 60, true));
  desktop_test::AllocationCounter counter;
  ASSERT_TRUE(loop.Frame(1.0 / 60, true));  // events, controls, step, render (the UI walk too)
  EXPECT_EQ(counter.Count(), 0u);
}

// The simulated ads as a phone shows them, over the game and taking its pointer.
TEST_F(FrontendTest, AFullScreenAdCoversTheGameAndOnlyItsCloseButtonAnswers) {
  struct Case {
    services::FullScreenKind kind;
    bool skips;  // a rewarded video closed early pays nothing
  } cases[] = {{services::FullScreenKind::PrimaryInterstitial, false},
               {services::FullScreenKind::SecondRewarded, true}};
  for (const Case& c : cases) {
    desktop_test::FakePlatform ads;
    frontend_->SetPlatform(&ads);
    // Two of five seconds have played, so the close comes early in both cases. It counts as a skip
    // only for the rewarded ad.
    ads.FullScreen(c.kind, 5, 2);
    // FullScreen marks the ad as started, so this has to come after it.
    ads.ads.fullScreenStarted = false;  // shown, not yet on screen
    ASSERT_TRUE(frontend_->HandleEvents(rt(), true));
    EXPECT_GT(desktop_test::Mean(frontend_->Capture(rt()), 390, 290, 20, 20).g, 150)
        << "the game shows until the ad is on screen";
    ads.ads.fullScreenStarted = true;
    // No HandleEvents call comes between the change and this capture, so drawing has to pick up
    // the ad's new state by itself.
    const desktop::Pixels& p = frontend_->Capture(rt());
    desktop_test::KeepForViewing(p, "frontend_full_screen_ad");
    for (auto [x, y] : {std::pair{0, 0}, {780, 580}, {0, 580}})
      EXPECT_LT(desktop_test::Distance(desktop_test::Mean(p, x, y, 20, 20), {12, 15, 20}), 8)
          << "the ad's backdrop fills the frame";
    EXPECT_GE(desktop_test::DistinctColours(p, 150, 150, 500, 300), 4) << "the ad's card";

    SDL_Point ok = OkCentre();
    Click(ok.x, ok.y);
    frontend_->HandleEvents(rt(), true);
    EXPECT_EQ(clicks_, 0) << "the game's button took a click through the ad";
    // The rect is used as window pixels directly, without the UI scale that OkCentre applies.
    const engine::ScreenRect& close = frontend_->Overlays().AdCloseButton();
    Click(int(close.x + close.w / 2), int(close.y + close.h / 2));
    frontend_->HandleEvents(rt(), true);
    // Exactly one entry is expected, which also shows that the earlier click in the middle of the
    // ad closed nothing.
    EXPECT_EQ(ads.closes, std::vector<bool>{c.skips});
    // The fake lives for one pass of the loop and the front end for the whole test, so the pointer
    // is cleared before the fake is destroyed.
    frontend_->SetPlatform(nullptr);
  }
}

TEST_F(FrontendTest, TheBannerIsAStripAtTheTopThatOpensItsTargetWhenTapped) {
  desktop_test::FakePlatform ads;
  frontend_->SetPlatform(&ads);
  ads.ads.banners.push_back({"banner-unit", services::BannerPosition::Top, {320, 50}});
  ASSERT_TRUE(frontend_->HandleEvents(rt(), true));
  const desktop::Pixels& p = frontend_->Capture(rt());
  desktop_test::KeepForViewing(p, "frontend_banner");
  // 320 x 50, a quarter larger, at the 800 x 600 window's 0.625 pixels a unit: 250 x 39.
  const desktop_test::Rgb strip = desktop_test::Mean(p, 300, 4, 200, 4);
  EXPECT_GT(strip.r + strip.g + strip.b, 3 * 220) << "a light strip at the top";
  // The strip ends at about y = 39, so rows 60 to 69 must show the dark backdrop again.
  EXPECT_LT(desktop_test::Mean(p, 300, 60, 200, 10).g, 60) << "and only there";
  EXPECT_EQ(frontend_->Overlays().Banner().w, 250);
  Click(400, 20);
  frontend_->HandleEvents(rt(), true);
  EXPECT_EQ(ads.bannerTaps, 1);
  EXPECT_EQ(clicks_, 0);
  SDL_Point ok = OkCentre();
  Click(ok.x, ok.y);
  frontend_->HandleEvents(rt(), true);
  EXPECT_EQ(clicks_, 1) << "the game's UI still answers beside the banner";
}

TEST_F(FrontendTest, AReminderThatFallsDueShowsAsAToastForAFewSeconds) {
  desktop_test::FakePlatform platform;
  frontend_->SetPlatform(&platform);
  // One frame runs with the count at 0, so the later step to 1 is a new reminder, and the picture
  // taken next is the baseline without a toast.
  ASSERT_TRUE(FrameLoop(rt(), frontend_.get()).Frame(1.0 / 60, false));
  const desktop_test::Rgb before = desktop_test::Mean(frontend_->Capture(rt()), 250, 50, 300, 60);
  platform.reminders = 1;
  platform.title = "Your daily gift is waiting";
  platform.text = "Come back and collect it";
  // Thirty frames of 1/60 second bring the toast half a second in. Player input is off, so it has
  // to show in scripted runs too.
  for (int i = 0; i < 30; ++i)
    ASSERT_TRUE(FrameLoop(rt(), frontend_.get()).Frame(1.0 / 60, false));
  const desktop::Pixels& p = frontend_->Capture(rt());
  desktop_test::KeepForViewing(p, "frontend_toast");
  EXPECT_GT(desktop_test::Distance(desktop_test::Mean(p, 250, 50, 300, 60), before), 12);
  EXPECT_GE(desktop_test::DistinctColours(p, 250, 50, 300, 60), 4) << "the toast's text";
  // Ten steps of half a second add five seconds, by which time the toast must be gone.
  for (int i = 0; i < 10; ++i)
    ASSERT_TRUE(FrameLoop(rt(), frontend_.get()).Frame(0.5, false));
  // The bound of 2 is much tighter than the 12 that proved the toast visible, so a half-faded
  // toast is likely to fail it.
  EXPECT_LT(desktop_test::Distance(desktop_test::Mean(frontend_->Capture(rt()), 250, 50, 300, 60),
                                   before),
            2)
      << "the toast stays";
}

}  // namespace
