// Shows full-screen panels by name, one at a time, each made once from "Screens/<name>".
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "frame/base_manager.h"
#include "frame/base_screen.h"
#include "platform/engine/tracked.h"

class ScreenManager : public BaseManager {
 public:
  static inline engine::Ref<ScreenManager> instance;  // the first manager of the current scene
  // The kept screen of each name; an entry reads as empty once its object is destroyed.
  static inline std::unordered_map<std::string, engine::Ref<engine::Object>> PanelList;
  engine::Ref<engine::Object> CurrentScreen;                 // the screen shown last
  std::vector<engine::Ref<engine::Object>> lstHidingScreen;  // what the last ShowScreen hid
  bool isOffline = false;                                    // nothing reads it
  bool isLogin = false;                                      // nothing reads it
  bool isQuit = false;                                       // nothing reads it

  // Shows the screen as the container's first child and hides the other active screens,
  // except those whose names contain `screenName`; then Init(paras), or Init() when `paras`
  // is empty. A name without a template changes nothing (the runtime logs the error).
  void ShowScreen(const std::string& screenName, const ScreenArgs& paras = {});
  // Destroys every child of the manager's own object; the kept entries then read as empty.
  void RemoveAllScreen();

 protected:
  void OnCreate() override;

 private:
  bool IsActivePopup() const;  // a direct child of the popup manager's object is active
};
