/*
 * Switches between full-screen panels kept under one container. ShowScreen finds or spawns the
 * panel, hides the others, activates it and only then runs its Init, so Init works on an active
 * screen. PanelList is static and shared, while the current screen and the list of hidden ones
 * belong to the manager.
 */
#include "frame/screen_manager.h"

#include "frame/lasting.h"
#include "frame/popup_manager.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"

void ScreenManager::OnCreate() {
  BaseManager::OnCreate();
  if (ScreenManager* first = instance.Get(); first && first != this) {
    Rt().RemoveComponentNow(this);  // its object stays
    return;
  }
  instance.Reset(this);
}

void ScreenManager::ShowScreen(const std::string& screenName, const ScreenArgs& paras) {
  engine::Object* group = Group.Get();
  if (!group) {
    engine::Log::Error("screen '" + screenName + "': the screen manager has no container");
    return;
  }
  engine::Object* screen = nullptr;
  if (auto kept = PanelList.find(screenName); kept != PanelList.end()) {
    screen = Lasting(kept->second);
  }
  if (!screen) {
    screen = Rt().Spawn("Screens/" + screenName, group);
    // Leaves before any other screen is hidden, so a failed spawn keeps the present display.
    if (!screen) return;
    PanelList[screenName] = screen;
  }

  // For "Shop", the loop switches off "Shop(Clone)", leaves "Shop2(Clone)" as it is and lists an
  // active "Home(Clone)" for hiding. Switching off the target too makes the later activation a
  // real change even if it was already showing.
  lstHidingScreen.clear();
  const std::string copyName = screenName + "(Clone)";
  for (engine::Object* child : group->ChildList()) {
    if (child->Name() == copyName) {
      child->SetActive(false);
    } else if (child->Name().find(screenName) == std::string::npos && child->IsActive()) {
      lstHidingScreen.emplace_back(child);
    }
  }

  CurrentScreen.Reset(screen);
  screen->SetAsFirstSibling();
  if (!lstHidingScreen.empty()) {
    if (engine::Object* last = lstHidingScreen.back().Get()) last->SetAsLastSibling();
    for (const engine::Ref<engine::Object>& hiding : lstHidingScreen) {
      if (engine::Object* o = hiding.Get()) o->SetActive(false);
    }
  }
  screen->SetActive(true);

  if (BaseScreen* base = screen->Get<BaseScreen>()) {
    // Dropping the entry makes the next show spawn a new copy; this one is then switched off by
    // its name in the loop above.
    if (base->isNotSave) PanelList.erase(screenName);
    if (paras.empty()) {
      base->Init();
    } else {
      base->Init(paras);
    }
  }
}

void ScreenManager::RemoveAllScreen() {
  for (engine::Object* child : Owner().ChildList())
    Rt().Destroy(child);
}

bool ScreenManager::IsActivePopup() const {
  PopupManager* popups = PopupManager::instance.Get();
  if (!popups) return false;
  const engine::Object& own = popups->Owner();
  for (size_t i = 0; i < own.ChildCount(); ++i) {
    if (own.Child(i)->IsActive()) return true;
  }
  return false;
}
