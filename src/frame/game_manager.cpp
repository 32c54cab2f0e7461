/*
 * Looks up the scene name for a SCENE value and loads it, or does nothing without one.
 */
#include "frame/game_manager.h"

void GameManager::LoadScene(SCENE scene) {
  const char* name = SceneName(scene);
  if (!name) return;
  Rt().LoadScene(name);
}
