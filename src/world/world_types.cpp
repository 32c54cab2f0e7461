/*
 * Makes the HUD, the two popups and their row types known to the engine's registry, with the
 * fields and methods that can be reached by name. It then fills the pause popup's two slots, so
 * that popup can open the settings and the worlds.
 */
#include "world/world_types.h"

#include "frame/pause_popup.h"
#include "platform/engine/registry.h"
#include "platform/voxel/default_world_ui.h"
#include "world/settings_popup.h"
#include "world/world_hooks.h"
#include "world/world_hud.h"
#include "world/worlds_popup.h"

// NOTE: the HUD builds on the engine's default UI, so RegisterVoxelTypes() must have run first.
void RegisterWorldTypes() {
  // The strings are the registered names, separate from the C++ ones: renaming a member in code
  // does not rename it here, and whatever refers to the string depends on it staying the same. The
  // HUD's loading overlay is inherited, so it is not among the fields listed.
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
      .Method("OnShow", &WorldHud::OnShow)
      .Method("OnSettings", &WorldHud::OnSettings)
      .Method("OnWorlds", &WorldHud::OnWorlds);
  // OnClose is inherited from the popup base, yet it is listed again under this type's own name.
  engine::Registry::Get()
      .Add<SettingsPopup>("SettingsPopup")
      .Base<BasePopup>()
      .Field("item", &SettingsPopup::item)
      .Field("Content", &SettingsPopup::Content)
      .Field("txtStatus", &SettingsPopup::txtStatus)
      .Method("OnClose", &SettingsPopup::OnClose)
      .Method("OnReset", &SettingsPopup::OnReset);
  // The entry name a row holds is left out, since LoadUI sets it each time the row is filled.
  engine::Registry::Get()
      .Add<SettingRow>("SettingRow")
      .Field("txtName", &SettingRow::txtName)
      .Field("txtValue", &SettingRow::txtValue)
      .Field("txtHint", &SettingRow::txtHint)
      .Method("OnLess", &SettingRow::OnLess)
      .Method("OnMore", &SettingRow::OnMore);
  // The new-world question needs its three methods together: one asks, one confirms and one
  // cancels.
  engine::Registry::Get()
      .Add<WorldsPopup>("WorldsPopup")
      .Base<BasePopup>()
      .Field("item", &WorldsPopup::item)
      .Field("Content", &WorldsPopup::Content)
      .Field("fldName", &WorldsPopup::fldName)
      .Field("fldSeed", &WorldsPopup::fldSeed)
      .Field("txtStatus", &WorldsPopup::txtStatus)
      .Field("objEmpty", &WorldsPopup::objEmpty)
      .Field("objNewConfirm", &WorldsPopup::objNewConfirm)
      .Field("txtNewConfirm", &WorldsPopup::txtNewConfirm)
      .Method("OnClose", &WorldsPopup::OnClose)
      .Method("OnSaveAsNew", &WorldsPopup::OnSaveAsNew)
      .Method("OnNewSeed", &WorldsPopup::OnNewSeed)
      .Method("OnSeedUp", &WorldsPopup::OnSeedUp)
      .Method("OnSeedDown", &WorldsPopup::OnSeedDown)
      .Method("OnNewWorld", &WorldsPopup::OnNewWorld)
      .Method("OnConfirmNewWorld", &WorldsPopup::OnConfirmNewWorld)
      .Method("OnCancelNewWorld", &WorldsPopup::OnCancelNewWorld);
  // As with the settings row, the name of the row's world is not registered: LoadUI gives it.
  engine::Registry::Get()
      .Add<WorldRow>("WorldRow")
      .Field("txtName", &WorldRow::txtName)
      .Field("txtInfo", &WorldRow::txtInfo)
      .Field("imgPicture", &WorldRow::imgPicture)
      .Field("objNoPicture", &WorldRow::objNoPicture)
      .Field("objActions", &WorldRow::objActions)
      .Field("objConfirm", &WorldRow::objConfirm)
      .Field("objOpen", &WorldRow::objOpen)
      .Field("txtDelete", &WorldRow::txtDelete)
      .Method("OnLoad", &WorldRow::OnLoad)
      .Method("OnDelete", &WorldRow::OnDelete)
      .Method("OnConfirmDelete", &WorldRow::OnConfirmDelete)
      .Method("OnCancelDelete", &WorldRow::OnCancelDelete);
  // The popups are opened when a slot is called, not here, so registration shows nothing.
  PausePopup::openSettings = [] { SettingsPopup::Show(); };
  PausePopup::openWorlds = [] { WorldsPopup::Show(); };
}
