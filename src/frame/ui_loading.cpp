/*
 * Starts loading the world scene and fills a bar by elapsed time, not by how much has loaded. Once
 * the bar's time is up the start button replaces it, and pressing that button releases the scene's
 * activation.
 */
#include "frame/ui_loading.h"

#include "frame/scene_id.h"
#include "platform/engine/runtime.h"

namespace {
constexpr double kBarSeconds = 8;
}

void UILoading::OnFirstFrame() {
  if (objStartGame) objStartGame->SetActive(false);
  if (objProgress) objProgress->SetActive(true);
  asyncOperation = Rt().LoadSceneInBackground(SceneName(SCENE::WORLD1));
  RunRoutine(Progress());
}

engine::Routine UILoading::Progress() {
  if (objLoading) objLoading->transform.localScale.x = 0;
  Rt().GetTweens().FloatTo(
      *this, [this] { return RunProgress(); }, [this](float v) { SetRunProgress(v); }, 1.0f,
      kBarSeconds);
  // Waits as long as the tween runs, so the swap comes when the bar is due to be full.
  co_await engine::WaitSeconds{kBarSeconds};
  if (objProgress) objProgress->SetActive(false);
  if (objStartGame) objStartGame->SetActive(true);
}

void UILoading::SetRunProgress(float value) {
  curValue = value;
  if (objLoading) objLoading->transform.localScale.x = value;
}

void UILoading::OnStartGame() {
  if (asyncOperation) asyncOperation->ReleaseActivation();
}
