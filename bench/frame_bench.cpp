// One full frame of the world scene as the program runs it headless, without rendering: the
// voxel world, the HUD with its filled item bar, the inventory popup open over them, and the
// platform services ticking (target: at most 0.5 ms of the 16.6 ms of a 60 Hz frame). The game
// is set up in-process as the program does it: real content, a file-backed profile, the
// loading screen played through and the start button pressed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app_platform.h"
#include "app/register_types.h"
#include "bench_support.h"
#include "frame/scene_id.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/preference_store.h"
#include "platform/engine/runtime.h"
#include "platform/engine/ui/ui_events.h"
#include "platform/services/notification_file.h"
#include "platform/voxel/voxel_world.h"
#include "world/world_hooks.h"

namespace {

constexpr double kStep = 1.0 / 60;

class Game {
 public:
  explicit Game(const bench::TempFolder& profile) {
    if (profile.path.empty()) throw std::runtime_error("no temporary folder");
    engine::Log::SetEcho(false);
    std::string error;
    prefs_ = engine::PreferenceStore::Open((profile.path / "prefs.sqlite").string(), &error);
    if (!prefs_) throw std::runtime_error(error);
    world_.savesFolder = (profile.path / "worlds").string();
    InstallWorldHooks(world_.hooks);
    RegisterAllTypes();
    engine::RuntimeOptions options = bench::GameContent();
    if (!platform_.Init("2024-03-15T09:30:00+02:00", options.contentRoot, error)) {
      throw std::runtime_error(error);
    }
    platform_.OpenNotifications((profile.path / services::kNotificationFileName).string());
    rt_ = std::make_unique<engine::Runtime>(options);
    rt_->SetPrefs(prefs_.get());
    rt_->SetService(&world_);
    platform_.Attach(*rt_);
    if (!rt_->LoadScene(SceneName(SCENE::LOADING))) throw std::runtime_error(rt_->LastSceneError());
  }
  ~Game() {
    rt_->Shutdown();
    platform_.Detach();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      rt_->Step(kStep);
  }
  void Click(const std::string& path) {
    auto found = rt_->FindByPath(path, true);
    if (found.size() != 1) throw std::runtime_error("cannot click " + path);
    rt_->Input([&] { rt_->Ui().Click(*found.front()); });
  }
  bool Shown(const std::string& path) { return !rt_->FindByPath(path, true).empty(); }

  // Through the loading screen into the world, the daily gift taken, the inventory opened.
  void EnterWorldWithInventoryOpen() {
    Frames(511);
    Click("BtnStart");
    for (int i = 0; i < 600; ++i) {
      Frames(1);
      if (voxel::VoxelWorld* w = voxel::VoxelWorld::Current(); w && w->IsReady()) break;
    }
    Frames(4 * 60);  // the daily popup opens a second after the world is ready
    Click("DailyRewardPopup/BtnClose");
    Frames(30);
    Click("BtnInventory");
    Frames(30);
    if (!Shown("InventoryPopup/InventoryItem") || !Shown("Hud/ItemBar/ItemBarSlot")) {
      throw std::runtime_error("the inventory or the item bar is not filled");
    }
  }

  void Step() { rt_->Step(kStep); }

 private:
  AppPlatform platform_;
  std::unique_ptr<engine::PreferenceStore> prefs_;
  voxel::WorldServices world_;
  std::unique_ptr<engine::Runtime> rt_;
};

void BM_WorldFrameWithHudAndPopup(benchmark::State& state) {
  bench::TempFolder profile("quarrimo-frame-bench");
  std::unique_ptr<Game> game;
  try {
    game = std::make_unique<Game>(profile);
    game->EnterWorldWithInventoryOpen();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  std::vector<double> micros;
  micros.reserve(1 << 20);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    game->Step();
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  bench::SetLatencyCounters(state, micros);
}
BENCHMARK(BM_WorldFrameWithHudAndPopup)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
