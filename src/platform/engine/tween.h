// Tweens: a transform's scale or a float (through getter and setter) animated over game time
// or unscaled time, with a completion callback.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/callback.h"
#include "platform/engine/frame_time.h"
#include "platform/engine/math.h"

namespace engine {

class Object;
class Tracked;

enum class Ease { Linear, OutQuad, OutBack, InBack };
enum class TimeMode { Game, Unscaled };

constexpr float kBackOvershoot = 1.70158f;
float EaseValue(Ease ease, float t);  // t in [0, 1]; 0 -> 0 and 1 -> 1 exactly

struct TweenOptions {
  Ease ease = Ease::OutQuad;  // the default ease
  TimeMode time = TimeMode::Game;
  Callback onComplete;  // runs once, after the final value is set
};

using TweenId = uint64_t;

class Tweens {
 public:
  explicit Tweens(const FrameTime& clock) : clock_(clock) {}  // the runtime's clocks

  // Animates target's local scale from its current value. A new scale tween on the same
  // object replaces the running one, which ends without its callback.
  TweenId ScaleTo(Object& target, Vec3 to, double duration, TweenOptions options = {});
  // Animates get() towards `to`; `owner` ties the tween's life to a component or object.
  TweenId FloatTo(const Tracked& owner, std::function<float()> get, std::function<void(float)> set,
                  float to, double duration, TweenOptions options = {});
  void Kill(TweenId id);  // ends it without its callback
  void KillScaleOf(const Object& target);
  bool IsRunning(TweenId id) const;
  size_t Count() const { return list_.size(); }

  // Advances every tween by the frame's time. A tween made during a frame first moves in the
  // next one, so its start value is seen for one frame. Targets that are gone are dropped
  // without their callbacks.
  void Step(const FrameTime& time);
  // Called by the runtime when a frame has ended: a tween made between frames (input
  // handling) belongs to the next frame, so it too is seen at its start value for one frame.
  void FrameEnded() { frameOfNew_ = clock_.frameCount + 1; }

 private:
  struct Tween {
    TweenId id;
    std::weak_ptr<char> life;
    Object* scaleTarget;  // set for scale tweens
    std::function<float()> get;
    std::function<void(float)> set;
    Vec3 from, to;  // scale tweens use all three, float tweens x only
    double duration, elapsed;
    uint64_t madeInFrame;
    TweenOptions options;
    bool dead;
  };
  void Apply(Tween& t, float k, bool finished);
  uint64_t MadeInFrame() const;
  std::vector<Tween> list_;
  const FrameTime& clock_;
  uint64_t frameOfNew_ = 1;  // the frame that a tween made between frames belongs to
  TweenId nextId_ = 1;
};

}  // namespace engine
