#include "world/world_types.h"

#include "platform/engine/registry.h"
#include "platform/voxel/default_world_ui.h"
#include "world/world_hooks.h"
#include "world/world_hud.h"

// NOTE: the HUD builds on the engine's default UI, so RegisterVoxelTypes() must have run first.
void RegisterWorldTypes() {
  engine::Registry::Get()
      .Add<WorldHud>("WorldHud")
      .Base<voxel::DefaultWorldUi>()
      .Field("itemBar", &WorldHud::itemBar)
      .Method("OnDailyReward", &WorldHud::OnDailyReward)
      .Method("OnMission", &WorldHud::OnMission)
      .Method("OnSpin", &WorldHud::OnSpin)
      .Method("OnAddGold", &WorldHud::OnAddGold)
      .Method("OnAddGem", &WorldHud::OnAddGem)
      .Method("OnWatchVideo", &WorldHud::OnWatchVideo)
      .Method("OnPause", &WorldHud::OnPause)
      .Method("OnBack", &WorldHud::OnBack)
      .Method("OnInventory", &WorldHud::OnInventory)
      .Method("OnShow", &WorldHud::OnShow);
  // The game's part of the engine's flows comes with the game's types.
  InstallWorldHooks();
}
