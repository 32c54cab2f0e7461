/*
 * Translates a SCENE value into the scene name to load.
 */
#include "frame/scene_id.h"

const char* SceneName(SCENE scene) {
  switch (scene) {
    case SCENE::LOADING:
      return "FirstLoading";
    case SCENE::WORLD1:
      return "Cubelore/Demos/Demo1_World/World_Scene";
    case SCENE::WORLD2:
      return "Cubelore/Demos/Demo5_HQForest/HQForest_Scene";
    case SCENE::WORLD3:
      return "Cubelore/Demos/Demo4_ThirdPerson/Scene";
  }
  // The switch covers every enumerator, so only another number cast to SCENE gets here.
  return nullptr;
}
