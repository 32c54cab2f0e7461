/*
 * Gives the runtime's registry a name for the frame's managers, popups, screen base, loading panel
 * and button, along with the fields and methods to be reached by name. One function does it all in
 * a single pass: the runtime's own UI types go in first, then the frame's types, with a base added
 * ahead of the types that name it.
 */
#include "frame/frame_types.h"

#include "frame/base_manager.h"
#include "frame/base_popup.h"
#include "frame/base_screen.h"
#include "frame/game_manager.h"
#include "frame/notification_popup.h"
#include "frame/pause_popup.h"
#include "frame/popup_manager.h"
#include "frame/screen_manager.h"
#include "frame/ui_button.h"
#include "frame/ui_loading.h"
#include "platform/engine/registry.h"
#include "platform/engine/ui/ui_types.h"

// The strings are independent of the C++ identifiers, so renaming a member leaves its registered
// name unchanged until the string is edited too.
void RegisterFrameTypes() {
  engine::RegisterUiTypes();  // UIButton builds on the runtime's Button
  engine::Registry& r = engine::Registry::Get();
  r.Add<BaseManager>("BaseManager").Field("Group", &BaseManager::Group);
  r.Add<GameManager>("GameManager").Field("isGoToGame", &GameManager::isGoToGame);
  r.Add<UILoading>("UILoading")
      .Field("objStartGame", &UILoading::objStartGame)
      .Field("objLoading", &UILoading::objLoading)
      .Field("objProgress", &UILoading::objProgress)
      .Method("OnStartGame", &UILoading::OnStartGame);

  r.Add<PopupManager>("PopupManager").Base<BaseManager>();
  r.Add<BasePopup>("BasePopup")
      .Field("AddMask", &BasePopup::AddMask)
      .Field("HideIsDestroy", &BasePopup::HideIsDestroy)
      .Field("bgScale", &BasePopup::bgScale)
      .Field("duration", &BasePopup::duration)
      .Field("customScale", &BasePopup::customScale)
      .Field("isShowBanner", &BasePopup::isShowBanner);
  // OnClose is inherited from the Popup<PausePopup> template, which has no entry of its own, so
  // the base named here is BasePopup directly.
  r.Add<PausePopup>("PausePopup")
      .Base<BasePopup>()
      .Method("OnClose", &PausePopup::OnClose)
      .Method("OnSettings", &PausePopup::OnSettings)
      .Method("OnWorlds", &PausePopup::OnWorlds)
      .Method("OnQuit", &PausePopup::OnQuit)
      .Field("objQuit", &PausePopup::objQuit);
  // No close handler is registered: this class's OnClose is the timer routine, and it hides the
  // template's handler of the same name.
  r.Add<NotificationPopup>("NotificationPopup")
      .Base<BasePopup>()
      .Field("txtMessage", &NotificationPopup::txtMessage);

  r.Add<ScreenManager>("ScreenManager")
      .Base<BaseManager>()
      .Field("isOffline", &ScreenManager::isOffline)
      .Field("isLogin", &ScreenManager::isLogin)
      .Field("isQuit", &ScreenManager::isQuit)
      .Method("RemoveAllScreen", &ScreenManager::RemoveAllScreen);
  r.Add<BaseScreen>("BaseScreen")
      .Field("isNotSave", &BaseScreen::isNotSave)
      .Field("isShowBanner", &BaseScreen::isShowBanner);

  r.Add<Brightfold::Utils::UIButton>("UIButton")
      .Base<engine::Button>()
      .Field("isScale", &Brightfold::Utils::UIButton::isScale);
}
