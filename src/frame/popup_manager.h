// The popup manager of a world scene: makes each popup once from "Popups/<name>", keeps it for
// reuse, gives it its mask, brings it in front, and tells whether any popup is open.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "frame/base_manager.h"
#include "platform/engine/blueprint.h"
#include "platform/engine/tracked.h"

class BasePopup;

class PopupManager : public BaseManager {
 public:
  static inline engine::Ref<PopupManager> instance;  // the most recently created manager
  // Every popup made so far, by the name it was requested by; entries are never removed, so
  // they read as empty once their object is destroyed.
  static inline std::unordered_map<std::string, engine::Ref<engine::Object>> popupsDict;
  // The "Popups/Mask" template, or empty. A copy: the static outlives the runtime whose
  // content store holds the original.
  static inline std::shared_ptr<const engine::Blueprint> maskPref;

  // The popup's object, made under Group on the first request (and again when the kept one
  // was destroyed). nullptr when there is no such template; the runtime logs the error.
  engine::Object* CreatePopup(const std::string& popupName);
  // A "Mask(Clone)" as the popup's first child, once per popup object, when it wants one.
  void ShowMask(BasePopup& popup);
  // Makes the popup its container's last child, so it draws over the other popups.
  void ShowDepthPopup(BasePopup& popup);
  // Hook points at the start of a popup's close (true) and at its opening (false); no effect.
  void ShowMaskOnClose(BasePopup& popup, bool _value);
  // Hook point when a popup is hidden; no effect.
  void HideDepthPopup(BasePopup& popup);
  // True when a direct child of Group has its own active flag set: a popup counts as open
  // from its activation to the end of its scale-out.
  bool CheckPopup() const;

 protected:
  void OnCreate() override;
};
