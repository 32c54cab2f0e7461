#include "frame/popup_manager.h"

#include "frame/base_popup.h"
#include "frame/lasting.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"

namespace {
constexpr const char* kMaskTemplate = "Popups/Mask";
}  // namespace

void PopupManager::OnCreate() {
  BaseManager::OnCreate();
  instance.Reset(this);
  const engine::Blueprint* mask = Rt().GetContent().Template(kMaskTemplate);
  if (mask && !mask->IsScene()) {
    maskPref = std::make_shared<const engine::Blueprint>(*mask);
  } else {
    maskPref.reset();
  }
}

engine::Object* PopupManager::CreatePopup(const std::string& popupName) {
  // An object on its way out (closed with HideIsDestroy this frame) counts as gone: it is
  // made anew, as is one that was destroyed.
  if (auto kept = popupsDict.find(popupName); kept != popupsDict.end()) {
    if (engine::Object* object = Lasting(kept->second)) return object;
  }
  engine::Object* group = Group.Get();
  if (!group) {
    engine::Log::Error("popup '" + popupName + "': the popup manager has no container");
    return nullptr;
  }
  engine::Object* made = Rt().Spawn("Popups/" + popupName, group);
  if (!made) return nullptr;
  popupsDict[popupName] = made;
  return made;
}

void PopupManager::ShowMask(BasePopup& popup) {
  engine::Object& object = popup.Owner();
  if (!popup.AddMask || !maskPref) return;
  // The copy's name ("Mask(Clone)"), so a mis-named template still gives one mask, not many.
  if (object.FindChild(maskPref->Name() + "(Clone)")) return;
  engine::Object* mask = Rt().Spawn(*maskPref, &object);
  if (!mask) return;
  mask->transform.localPosition = engine::Vec3::Zero();
  mask->transform.localScale = engine::Vec3::One();
  mask->SetAsFirstSibling();
}

void PopupManager::ShowDepthPopup(BasePopup& popup) {
  popup.Owner().SetAsLastSibling();
}

void PopupManager::ShowMaskOnClose(BasePopup&, bool) {}

void PopupManager::HideDepthPopup(BasePopup&) {}

bool PopupManager::CheckPopup() const {
  const engine::Object* group = Group.Get();
  if (!group) return false;
  for (size_t i = 0; i < group->ChildCount(); ++i) {
    if (group->Child(i)->IsActive()) return true;
  }
  return false;
}
