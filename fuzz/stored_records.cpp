// The stored mission progress ("mission") and the day clock's records ("day_reward",
// "gift_daily", "spin"), as a run of the game uses them: read at start, the daily check run on
// them and its reward taken, missions advanced and marked claimed. Whatever the texts (the input
// holds them in that order, apart by NUL bytes), nothing goes wrong in the run, no balance goes
// below zero, and what the run stores, the next run reads without setting any of it aside.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/ads_manager.h"
#include "app/register_types.h"
#include "economy/data_manager.h"
#include "economy/money.h"
#include "fuzz_support.h"
#include "platform/engine/blueprint.h"
#include "platform/engine/object.h"
#include "platform/engine/preference_store.h"
#include "platform/engine/runtime.h"
#include "platform/engine/ui/ui_events.h"
#include "platform/services/ad_simulation.h"
#include "platform/services/device_clock.h"
#include "platform/services/main_thread_queue.h"
#include "platform/services/platform_services.h"
#include "platform/voxel/player_items.h"
#include "platform/voxel/world_services.h"

namespace {

constexpr const char* kKeys[] = {"mission", "day_reward", "gift_daily", "spin"};
constexpr double kStep = 0.25;  // long frames: the timers run on game time all the same

struct Game {
  std::unique_ptr<engine::PreferenceStore> prefs =
      engine::PreferenceStore::Open(":memory:", nullptr);
  services::SettableClock clock;
  services::MainThreadQueue queue;
  services::AdSimulation ads;
  services::PlatformServices platform{&clock, &queue, &ads.Primary(), &ads.Second(), nullptr};
  voxel::PlayerItems items;
  voxel::WorldServices world;
  std::unique_ptr<engine::Blueprint> scene;

  Game() {
    world.items = &items;
    std::string error;
    const nlohmann::json doc = {{"scene", "FuzzWorld"}, {"roots", nlohmann::json::parse(R"([
           {"name": "Ads", "components": [{"type": "AdsManager"}]},
           {"name": "Popups", "components": [{"type": "UiRoot"}, {"type": "PopupManager"}]},
           {"name": "Data", "components": [{"type": "DataManager"}]}])")}};
    scene = engine::Blueprint::Compile("fuzz-scene", doc, error);
    FUZZ_CHECK(prefs && scene);
  }

  // One run of the game over the store: start, the daily check and its popup closed (which
  // pays the day), every mission advanced past its target and marked claimed; a day later all
  // of it again.
  void Run() {
    Money::OnChangeGold.Clear();
    Money::OnChangeGem.Clear();
    engine::RuntimeOptions options;
    options.contentRoot = QUARRIMO_CONTENT_DIR;
    engine::Runtime rt(options);
    rt.SetPrefs(prefs.get());
    rt.SetService(&world);
    rt.SetService(&platform);
    rt.SetQueueDrain([this] { queue.Drain(); });
    rt.LoadSceneNow(*scene);
    rt.Step(kStep);
    AdsManager* manager = AdsManager::Instance.Get();
    FUZZ_CHECK(manager && DataManager::Instance());
    for (int day = 0; day < 2; ++day) {
      manager->CheckShowDailyReward();
      // The check waits a second, the popup's close control two more; closing pays the day.
      for (int i = 0; i < 16; ++i)
        rt.Step(kStep);
      for (engine::Object* close : rt.FindByPath("DailyRewardPopup/BtnClose", true))
        rt.Ui().Click(*close);
      rt.Step(kStep);
      for (int32_t id = -1; id <= 4; ++id) {
        for (int n = 0; n < 25; ++n)
          DataManager::Instance()->UpdateMisison(id);
        DataManager::Instance()->SaveClaimMission(id);
      }
      FUZZ_CHECK(clock.Shift(86400));
    }
    rt.Shutdown();
    Money::OnChangeGold.Clear();
    Money::OnChangeGem.Clear();
  }

  size_t AsideCopies() const {
    size_t n = 0;
    for (const engine::PreferenceValue& v : prefs->All())
      n += v.key.find(".corrupt-") != std::string::npos;
    return n;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Game& game = []() -> Game& {
    fuzz::QuietLog();
    RegisterAllTypes();
    return *new Game();
  }();
  fuzz::QuietLog();
  for (const engine::PreferenceValue& v : game.prefs->All())
    game.prefs->DeleteKey(v.key);
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (const char* key : kKeys) {
    if (rest.empty()) break;
    const size_t end = std::min(rest.find('\0'), rest.size());
    game.prefs->SetString(key, std::string(rest.substr(0, end)));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  services::ClockSetting start;
  start.utcSeconds = 1710487800;  // 2024-03-15 07:30 UTC
  start.utcOffsetSeconds = 7200;
  game.clock.Set(start);

  game.Run();
  const size_t aside = game.AsideCopies();
  FUZZ_CHECK(game.prefs->GetInt("gold", 0) >= 0 && game.prefs->GetInt("gem", 0) >= 0);
  FUZZ_CHECK(Money::gold() >= 0 && Money::gem() >= 0);
  game.Run();
  FUZZ_CHECK(game.AsideCopies() == aside);  // the first run's records all read back
  return 0;
}
