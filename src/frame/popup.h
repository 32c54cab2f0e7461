// The calling pattern every popup class shares, written once. A popup class names its template
// and adds its fields and its Init:
//
//   class PausePopup : public Popup<PausePopup> {
//    public:
//     static constexpr const char* kResourceName = "PausePopup";  // "Popups/PausePopup"
//   };
//
// PausePopup::Show() opens it (made once by the popup manager, then reused), Dissmiss() closes
// it, and OnClose() is what its close button binds to. A Show that takes arguments is written
// as: if (X* p = Open()) { store the arguments on p; p->Init(); }
#pragma once

#include <string>

#include "frame/base_popup.h"
#include "frame/lasting.h"
#include "frame/popup_manager.h"
#include "platform/engine/log.h"
#include "platform/engine/tracked.h"

template <class X>
class Popup : public BasePopup {
 public:
  static inline engine::Ref<X> Instance;  // the popup while it is open; emptied by Dissmiss

  // Opens the popup and runs its Init; logs and does nothing when it cannot be made.
  static void Show() {
    if (X* popup = Open()) popup->Init();
  }
  // Starts closing the open popup; nothing when it is not open (or already closing).
  static void Dissmiss() {
    X* popup = Instance.Get();
    if (!popup) return;
    popup->Hide();
    Instance.Reset();
  }
  // The close button's handler.
  void OnClose() { Dissmiss(); }

 protected:
  // The steps of Show before the arguments and Init: the popup is made on first use (or when
  // its object was destroyed), then activated. nullptr, with the reason logged, when it cannot be.
  static X* Open() {
    X* popup = Lasting(Instance);
    if (!popup) {
      popup = Make();
      if (!popup) return nullptr;
      Instance.Reset(popup);
    }
    popup->Reopen();
    return popup;
  }

 private:
  static X* Make() {
    PopupManager* manager = PopupManager::instance.Get();
    if (!manager) {
      engine::Log::Error(std::string("popup '") + X::kResourceName +
                         "' cannot open: the scene has no popup manager");
      return nullptr;
    }
    engine::Object* object = manager->CreatePopup(X::kResourceName);
    if (!object) return nullptr;
    X* popup = object->Get<X>();
    if (!popup) {
      engine::Log::Error(std::string("popup template 'Popups/") + X::kResourceName +
                         "' does not carry the popup's component");
    }
    return popup;
  }
};
