// The game's scenes.
#pragma once

#include <cstdint>

enum class SCENE : int32_t {
  LOADING = 0,
  WORLD1 = 1,
  WORLD2 = 2,
  WORLD3 = 3,
};

// The scene name loaded for a value, or nullptr for a value outside the table.
const char* SceneName(SCENE scene);
