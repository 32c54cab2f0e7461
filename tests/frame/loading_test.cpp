/*
 * Steps the loading screen frame by frame to pin down when the world scene may be entered. Open
 * must come first in a test: it swaps in a runtime whose background load lasts a chosen number of
 * frames, loads the screen and keeps its component in `ui`. One test lets the load end long before
 * the bar does, the other presses start while the load is still running.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/runtime_fixture.h"
#include "frame/frame_types.h"
#include "frame/ui_loading.h"

namespace {

// The loading screen over a small world scene; the bar is the real loading scene's layout.
class Loading : public testing_support::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    RegisterFrameTypes();
    WriteContent("scenes", "Cubelore/Demos/Demo1_World/World_Scene",
                 R"({"scene": "Cubelore/Demos/Demo1_World/World_Scene",
                     "roots": [{"name": "World"}]})");
  }
  void Open(int loadFrames) {
    // The old runtime goes first; assigning make_unique alone would build the second while the
    // first still lives.
    rt_.reset();
    engine::RuntimeOptions options;
    options.contentRoot = root_;
    options.backgroundLoadFrames = loadFrames;
    rt_ = std::make_unique<engine::Runtime>(options);
    LoadScene(R"([{"name": "Canvas", "components": [{"type": "UILoading",
                     "objStartGame": "#Canvas/Start", "objLoading": "#Canvas/Bar/Fill",
                     "objProgress": "#Canvas/Bar"}],
                   "children": [{"name": "Bar", "active": false, "children": [
                                  {"name": "Fill", "scale": [0.3, 2, 3]}]},
                                {"name": "Start"}]}])",
              "FirstLoading");
    ui = Find("Canvas")->Get<UILoading>();
  }
  UILoading* ui = nullptr;
};

TEST_F(Loading, BarTracksProgressAndStartAppearsAfterEightSeconds) {
  Open(1);
  Frames(1);  // the opening step
  EXPECT_TRUE(Find("Bar")->IsActive());
  EXPECT_FALSE(Find("Start")->IsActive());
  engine::Vec3 s = Find("Fill")->transform.localScale;
  EXPECT_EQ(s.x, 0.0f);
  EXPECT_EQ(s.y, 2.0f) << "other scale components kept";
  EXPECT_EQ(s.z, 3.0f);
  // The bar follows the default ease (out-quad) over eight seconds from the opening step; a
  // frame's lag either way is within the tolerance.
  const double opened = rt().Time().time;
  // At 60 frames a second, frame 479 is 478 / 60 = 7.97 s after the opening step. The ease is
  // steepest at its start, 2 / 8 = 0.25 per second, so a frame of lag shifts the bar by at most
  // about 0.0042.
  for (int frame = 2; frame <= 479; ++frame) {
    Frames(1);
    const double t = std::min(1.0, (rt().Time().time - opened) / 8);
    const double expected = 1 - (1 - t) * (1 - t);
    ASSERT_NEAR(Find("Fill")->transform.localScale.x, expected, 0.005) << frame;
    ASSERT_EQ(ui->RunProgress(), Find("Fill")->transform.localScale.x) << frame;
    ASSERT_FALSE(Find("Start")->IsActive()) << "hidden before 8 s, frame " << frame;
  }
  EXPECT_EQ(rt().ActiveScene().name, "FirstLoading") << "held back although loaded";
  // Frame 481 is 480 frames, exactly 8 s, after the opening step.
  Frames(2);
  EXPECT_TRUE(Find("Start")->IsActive());
  EXPECT_FALSE(Find("Bar")->IsActive());
  EXPECT_EQ(ui->RunProgress(), 1.0f);
  EXPECT_EQ(Find("Fill")->transform.localScale.x, 1.0f);
  ui->OnStartGame();
  Frames(1);
  EXPECT_EQ(rt().ActiveScene().name, "Cubelore/Demos/Demo1_World/World_Scene");
}

TEST_F(Loading, StartBeforeTheLoadFinishesEntersWhenItCompletes) {
  Open(30);
  Frames(1);
  ui->OnStartGame();
  // A repeated press while the first one waits must not disturb the pending entry.
  ui->OnStartGame();
  // 21 of the 30 load frames have run here; the next 15 make 36 and pass the end of the load.
  Frames(20);
  EXPECT_EQ(rt().ActiveScene().name, "FirstLoading");
  Frames(15);
  EXPECT_EQ(rt().ActiveScene().name, "Cubelore/Demos/Demo1_World/World_Scene");
  EXPECT_NE(Find("World"), nullptr);
}

}  // namespace
