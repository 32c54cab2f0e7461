// What the front end remembers between frames of what the game showed in passing: the running
// world's particle bursts with the game time they were first seen, and the latest reminder
// shown, as a toast. It is told about every frame of a run, windowed or headless, so that a
// screenshot shows the same particles and toast either way. Allocates nothing once warm.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop/platform_screen.h"
#include "platform/voxel/world_effects.h"

namespace engine {
class Runtime;
}

namespace desktop {

class EffectTracker {
 public:
  static constexpr double kBurstSeconds = 1.2;  // a burst's particles are gone after this
  static constexpr double kToastSeconds = 5;
  static constexpr size_t kMaxBursts = 256;  // the oldest go first beyond this

  struct Burst {
    voxel::ParticleBurst burst;
    double born = 0;  // game time
  };
  struct Toast {
    std::string title, text;
    double born = -1e9;  // game time; long ago until one shows
  };

  EffectTracker();

  // After each frame's step: takes the bursts and the reminder showings that are new.
  // `platform` may be null.
  void Observe(engine::Runtime& runtime, const PlatformScreen* platform);

  const std::vector<Burst>& Bursts() const { return bursts_; }  // oldest first
  const Toast& LastToast() const { return toast_; }
  bool ToastShowing() const { return now_ - toast_.born < kToastSeconds; }
  double Now() const { return now_; }  // game time of the last Observe

 private:
  std::vector<Burst> bursts_;
  std::weak_ptr<char> world_;  // the running world the bursts came from
  uint64_t lastSequence_ = 0;
  uint64_t showings_ = 0;
  Toast toast_;
  double now_ = 0;
};

}  // namespace desktop
