// The front end in an offscreen window: the player's input reaches the runtime (and scripted
// runs keep it out), and F2 saves a screenshot. Events are pushed through SDL, the backend
// this build uses.
#include "app/desktop/frontend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "alloc_counter.h"
#include "common/run_game.h"
#include "common/runtime_fixture.h"
#include "desktop_test_support.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/ui_events.h"
#include "platform/engine/ui/ui_layout.h"

namespace {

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
    ASSERT_TRUE(frontend_) << error;
    LoadScene(R"([{"name": "Canvas", "components": [{"type": "UiRoot"}], "children": [
        {"name": "Ok", "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "size": [200, 80]},
         "components": [{"type": "ImageView", "sprite": "button"}, {"type": "Button"}]}]}])");
    Find("Ok")->Get<engine::Button>()->clicked.Subscribe([this] { ++clicks_; });
  }
  void TearDown() override {
    frontend_.reset();
    RuntimeFixture::TearDown();
  }
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  static void Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    Push(e);
  }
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
  Click(ok.x, ok.y);
  frontend_->HandleEvents(rt(), false);
  EXPECT_EQ(clicks_, 1) << "a scripted run took the mouse";
}

TEST_F(FrontendTest, FocusAndMinimisingReachTheRuntimeOnlyInPlay) {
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
  Window(SDL_WINDOWEVENT_RESTORED);  // as after un-maximising
  Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  frontend_->HandleEvents(rt(), true);
  EXPECT_EQ(hooks->focus, 2);
  EXPECT_EQ(hooks->pause, 2);
  Window(SDL_WINDOWEVENT_CLOSE);
  EXPECT_FALSE(frontend_->HandleEvents(rt(), false)) << "closing the window ends the run";
}

TEST_F(FrontendTest, F2SavesTheFrameInTheScreenshotsFolder) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_F2;
  Push(e);
  ASSERT_TRUE(frontend_->InteractiveFrame(rt(), 1.0 / 60));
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
  ASSERT_TRUE(frontend_->InteractiveFrame(rt(), 1.0 / 60));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shots_.path + "/screenshots"),
                          std::filesystem::directory_iterator()),
            1)
      << "one press, one screenshot";
}

// (The offscreen surface keeps its first size, so the window only shrinks here.)
TEST_F(FrontendTest, TheLayoutAndThePointerFollowAResizedWindow) {
  frontend_->GetWindow().SetSize(640, 360);
  ASSERT_TRUE(frontend_->HandleEvents(rt(), true));
  EXPECT_EQ(rt().Ui().ScreenSize(), (engine::Vec2{1280, 720})) << "half the layout's scale";
  const desktop::Pixels& p = frontend_->Capture(rt());
  ASSERT_EQ(p.width, 640);
  // The 200x80 button is 100x40 pixels now, still in the middle.
  EXPECT_GT(desktop_test::Mean(p, 320 - 45, 180 - 2, 4, 4).g, 150);
  EXPECT_LT(desktop_test::Mean(p, 320 - 56, 180 - 2, 4, 4).g, 60);
  Click(320 + 45, 180);
  frontend_->HandleEvents(rt(), true);
  EXPECT_EQ(clicks_, 1);
}

TEST_F(FrontendTest, AnIdleFrameAllocatesNothingBeyondTheLayoutWalks) {
  frontend_->Render(rt());
  frontend_->Render(rt());
  size_t walk = 0, frame = 0;
  {
    desktop_test::AllocationCounter counter;
    engine::VisitUi(rt(), rt().Ui().ScreenSize(),
                    [](engine::Object&, const engine::UiPlacement&) {});
    walk = counter.Count();
  }
  {
    desktop_test::AllocationCounter counter;
    ASSERT_TRUE(frontend_->HandleEvents(rt(), true));
    frontend_->Render(rt());
    frontend_->Present();
    frame = counter.Count();
  }
  EXPECT_EQ(frame, walk) << "the front end itself allocated";
}

}  // namespace
