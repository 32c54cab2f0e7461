// The shipped world, entered as a player enters it and left standing: once the land around the
// player is built, a frame of the game (the runtime's whole step: the world, its bodies and foes,
// the HUD, the ads' pacing) makes no heap allocation, so a long session does not churn memory.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>
#include "alloc_counter.h"
#include "app/frame_loop.h"
#include "app/game_app.h"
#include "common/run_game.h"
#include "desktop_test_support.h"
#include "platform/voxel/world_view.h"

namespace {

TEST(IdleWorldFrame, AStandingPlayersFrameAllocatesNothing) {
  testing_support::TempDir profile;
  std::unique_ptr<GameSession> session = desktop_test::ShippedGame(profile.path);
  ASSERT_TRUE(session);
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i)
      session->Loop().Frame(FrameLoop::kFixedStep, false);
  };
  auto command = [&](const std::string& line) {
    std::istringstream in(line);
    std::ostringstream out;
    return session->RunCommands(in, out);
  };

  frames(8 * 60 + 12);
  ASSERT_TRUE(command("click BtnStart"));
  for (int i = 0; i < 60 * 60; ++i) {
    const voxel::WorldControls* w = voxel::CurrentWorldControls();
    if (w && w->IsReady()) break;
    frames(1);
  }
  ASSERT_TRUE(voxel::CurrentWorldControls() && voxel::CurrentWorldControls()->IsReady());
  frames(4 * 60);  // the first day's reward popup opens
  ASSERT_TRUE(command("click DailyRewardPopup/BtnClose"));
  // The rest of the view streams in on the generation worker, in real time: played on until the
  // world has held the same chunks for a second.
  auto chunks = [&] {
    std::istringstream in("dump world");
    std::ostringstream out;
    EXPECT_TRUE(session->RunCommands(in, out));
    return nlohmann::json::parse(out.str()).value("chunks", 0);
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (int same = 0, last = -1; same < 20 && std::chrono::steady_clock::now() < deadline;) {
    frames(30);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int now = chunks();
    same = now == last ? same + 1 : 0;
    last = now;
  }

  // Five seconds of standing still: the world's periodic work (unloading, the foes' walks, the
  // ads' timers) comes round in them.
  desktop_test::AllocationCounter counter;
  frames(5 * 60);
  EXPECT_EQ(counter.Count(), 0u);
}

}  // namespace
