// Opening and closing a popup that is already made (the game's pause popup, with its mask and
// buttons), and a wallet assignment that redraws its subscribed labels. The scale tweens'
// frames are not part of an open or a close: only the call itself is timed.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "bench_support.h"
#include "economy/economy_types.h"
#include "economy/money.h"
#include "frame/frame_types.h"
#include "frame/pause_popup.h"
#include "manual_time.h"
#include "platform/engine/blueprint.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"

namespace {

// A runtime over the game's content with one scene built from `roots`.
struct Stage {
  explicit Stage(const nlohmann::json& roots) {
    engine::Log::SetEcho(false);
    RegisterFrameTypes();
    RegisterEconomyTypes();
    std::string error;
    scene =
        engine::Blueprint::Compile("bench-scene", {{"scene", "Bench"}, {"roots", roots}}, error);
    if (!scene) throw std::runtime_error(error);
    rt.LoadSceneNow(*scene);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      rt.Step(1.0 / 60);
  }
  engine::Runtime rt{bench::GameContent()};
  std::unique_ptr<engine::Blueprint> scene;
};

const nlohmann::json kPopupScene = nlohmann::json::parse(R"([
  {"name": "Canvas", "components": [{"type": "UiRoot"}], "children": [
    {"name": "Popups", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
     "components": [{"type": "PopupManager"}]}]}])");

constexpr int kSettleFrames = 20;  // longer than the 0.25 s scale

// Made once and closed, so every iteration opens the kept object.
void MakePausePopup(Stage& stage) {
  PausePopup::Show();
  stage.Frames(kSettleFrames);
  PausePopup::Dissmiss();
  stage.Frames(kSettleFrames);
  if (!PausePopup::Instance && !PopupManager::popupsDict["PausePopup"]) {
    throw std::runtime_error("the pause popup cannot be made");
  }
}

void BM_PopupOpen(benchmark::State& state) {
  Stage stage(kPopupScene);
  MakePausePopup(stage);
  for (auto _ : state) {
    bench::TimeOnly(state, [] { PausePopup::Show(); });
    if (!PausePopup::Instance || !PausePopup::Instance->Owner().IsActive()) {
      state.SkipWithError("the popup did not open");
      break;
    }
    stage.Frames(kSettleFrames);
    PausePopup::Dissmiss();
    stage.Frames(kSettleFrames);
  }
}
BENCHMARK(BM_PopupOpen)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PopupClose(benchmark::State& state) {
  Stage stage(kPopupScene);
  MakePausePopup(stage);
  for (auto _ : state) {
    PausePopup::Show();
    stage.Frames(kSettleFrames);
    bench::TimeOnly(state, [] { PausePopup::Dissmiss(); });
    stage.Frames(kSettleFrames);
  }
}
BENCHMARK(BM_PopupClose)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Without a panel both happen at once, so a whole open and close is timed with no pauses.
void BM_PopupOpenAndCloseWithoutPanel(benchmark::State& state) {
  Stage stage(kPopupScene);
  MakePausePopup(stage);
  PausePopup::Show();
  PausePopup::Instance->bgScale.Reset();
  PausePopup::Dissmiss();
  for (auto _ : state) {
    PausePopup::Show();
    PausePopup::Dissmiss();
  }
}
BENCHMARK(BM_PopupOpenAndCloseWithoutPanel)->Unit(benchmark::kMicrosecond);

void BM_WalletAssign(benchmark::State& state) {
  Money::OnChangeGold.Clear();
  nlohmann::json labels = nlohmann::json::array();
  for (int64_t i = 0; i < state.range(0); ++i) {
    labels.push_back(
        {{"name", "Gold" + std::to_string(i)},
         {"components", {{{"type", "TextLabel"}}, {{"type", "BalanceText"}, {"balanceType", 1}}}}});
  }
  Stage stage(nlohmann::json::array({{{"name", "Hud"}, {"children", labels}}}));
  int32_t value = 0;
  for (auto _ : state) {
    Money::SetGold(value);
    value = (value + 1234567) & 0x7FFFFFF;  // numbers of varying length, as balances have
  }
  state.counters["labels"] = static_cast<double>(Money::OnChangeGold.Count());
}
BENCHMARK(BM_WalletAssign)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
