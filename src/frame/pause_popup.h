// The pause popup: a panel with a resume button and the ways on to the worlds and the
// settings, whose popups the in-world layer hands in (the frame knows none of them), and where
// the program can end by itself (the desktop's) a way out of the game.
#pragma once

#include "frame/popup.h"
#include "platform/engine/callback.h"
#include "platform/engine/object.h"
#include "platform/engine/tracked.h"

class PausePopup : public Popup<PausePopup> {
 public:
  static constexpr const char* kResourceName = "PausePopup";

  static inline engine::Callback openSettings;  // opens the settings popup; may be empty
  static inline engine::Callback openWorlds;    // opens the worlds popup; may be empty
  // Ends the program as closing its window does, which saves the world on the way out; empty
  // where a program does not end itself (a browser page), and the quit button is hidden.
  static inline engine::Callback quitGame;

  engine::Ref<engine::Object> objQuit;  // the quit button

  void Init() override {
    BasePopup::Init();
    if (engine::Object* quit = objQuit.Get()) quit->SetActive(static_cast<bool>(quitGame));
  }
  void OnQuit() {
    Dissmiss();
    if (quitGame) quitGame();
  }

  // Close the pause popup and open the settings, or the worlds.
  void OnSettings() {
    Dissmiss();
    if (openSettings) openSettings();
  }
  void OnWorlds() {
    Dissmiss();
    if (openWorlds) openWorlds();
  }
};
