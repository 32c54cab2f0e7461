// The frame's general scene switch.
#pragma once

#include "frame/scene_id.h"
#include "frame/singleton_dont_destroy.h"

class GameManager : public SingletonDontDestroy<GameManager> {
 public:
  bool isGoToGame = false;  // settable in the scene; nothing reads it

  void OnCreate() override { SingletonDontDestroy<GameManager>::OnCreate(); }
  // Loads the scene of `scene` in single mode; a value outside the table does nothing.
  void LoadScene(SCENE scene);
};
