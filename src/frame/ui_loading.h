// The loading screen: loads the first world scene in the background, plays an 8-second bar,
// then offers the start button that lets the world in.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene.h"

class UILoading : public engine::Component {
 public:
  engine::Ref<engine::Object> objStartGame;  // the start button group; hidden while the bar plays
  engine::Ref<engine::Object> objLoading;    // the bar's fill; its horizontal scale is the progress
  engine::Ref<engine::Object> objProgress;   // the group holding the bar

  void OnStartGame();  // the start button: release the world scene's activation

  float RunProgress() const { return curValue; }
  void SetRunProgress(float value);  // stores it and redraws the bar

 protected:
  void OnFirstFrame() override;

 private:
  engine::Routine Progress();

  engine::SceneLoad* asyncOperation = nullptr;  // the pending load of the world scene
  float curValue = 0;
};
