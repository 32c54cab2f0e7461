#include "frame/frame_types.h"

#include "frame/base_manager.h"
#include "frame/game_manager.h"
#include "frame/ui_loading.h"
#include "platform/engine/registry.h"

void RegisterFrameTypes() {
  engine::Registry& r = engine::Registry::Get();
  r.Add<BaseManager>("BaseManager").Field("Group", &BaseManager::Group);
  r.Add<GameManager>("GameManager").Field("isGoToGame", &GameManager::isGoToGame);
  r.Add<UILoading>("UILoading")
      .Field("objStartGame", &UILoading::objStartGame)
      .Field("objLoading", &UILoading::objLoading)
      .Field("objProgress", &UILoading::objProgress)
      .Method("OnStartGame", &UILoading::OnStartGame);
}
