// The clocks of one frame.
#pragma once

#include <cstdint>

namespace engine {

struct FrameTime {
  double time = 0;               // game time since start, seconds (scaled)
  double unscaledTime = 0;       // real time since start, seconds, ignoring the scale
  double deltaTime = 0;          // game time of this frame
  double unscaledDeltaTime = 0;  // real time of this frame
  double timeScale = 1;          // the game never changes it; kept for completeness
  uint64_t frameCount = 0;       // frames stepped so far, this one included
};

}  // namespace engine
