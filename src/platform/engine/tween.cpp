/*
 * Animates values through one list: ScaleTo and FloatTo append an entry, Step advances the entries
 * by the frame's time, and Apply writes the eased value to the target. Killing or finishing a
 * tween only marks its entry dead, and the sweep at the end of Step removes it, so list positions
 * hold while callbacks start or kill tweens. Step checks an entry's life token before it touches
 * the target.
 */
#include "platform/engine/tween.h"

#include <algorithm>

#include "platform/engine/object.h"

namespace engine {

float EaseValue(Ease ease, float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  constexpr float s = kBackOvershoot;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::OutBack: {
      float u = t - 1;
      // Passes the end value before settling on it: at t = 0.5, u is -0.5 and the result is 1 -
      // 0.338 + 0.425, about 1.09.
      return 1 + (s + 1) * u * u * u + s * u * u;
    }
    case Ease::InBack:
      return (s + 1) * t * t * t - s * t * t;
  }
  return t;
}

// While frame 7 runs this gives 7; once FrameEnded has set frameOfNew_ to 8 it gives 8, so Step
// skips the new tween during frame 8 as well.
uint64_t Tweens::MadeInFrame() const {
  return std::max(clock_.frameCount, frameOfNew_);
}

TweenId Tweens::ScaleTo(Object& target, Vec3 to, double duration, TweenOptions options) {
  // Two live tweens on one object would both write its scale in every step.
  KillScaleOf(target);
  TweenId id = nextId_++;
  list_.push_back({id,
                   target.Watch(),
                   &target,
                   {},
                   {},
                   target.transform.localScale,
                   to,
                   duration,
                   0,
                   MadeInFrame(),
                   std::move(options),
                   false});
  return id;
}

TweenId Tweens::FloatTo(const Tracked& owner, std::function<float()> get,
                        std::function<void(float)> set, float to, double duration,
                        TweenOptions options) {
  TweenId id = nextId_++;
  // The start value is read once, before `get` is moved into the entry; Step interpolates from it
  // and does not call the getter again.
  float from = get();
  list_.push_back({id,
                   owner.Watch(),
                   nullptr,
                   std::move(get),
                   std::move(set),
                   {from, 0, 0},
                   {to, 0, 0},
                   duration,
                   0,
                   MadeInFrame(),
                   std::move(options),
                   false});
  return id;
}

void Tweens::Kill(TweenId id) {
  for (Tween& t : list_) {
    if (t.id == id) t.dead = true;
  }
}

void Tweens::KillScaleOf(const Object& target) {
  for (Tween& t : list_) {
    if (t.scaleTarget == &target) t.dead = true;
  }
}

bool Tweens::IsRunning(TweenId id) const {
  return std::any_of(list_.begin(), list_.end(),
                     [id](const Tween& t) { return t.id == id && !t.dead; });
}

void Tweens::Apply(Tween& t, float k, bool finished) {
  // The end value is set exactly, not through the ease, so a finished tween lands on it.
  if (t.scaleTarget) {
    t.scaleTarget->transform.localScale = finished ? t.to : Lerp(t.from, t.to, k);
  } else {
    t.set(finished ? t.to.x : Lerp(t.from.x, t.to.x, k));
  }
}

void Tweens::Step(const FrameTime& time) {
  const uint64_t frame = time.frameCount;
  // Index loop: completion callbacks may start new tweens, which land at the end.
  for (size_t i = 0; i < list_.size(); ++i) {
    Tween& t = list_[i];
    if (t.dead || t.madeInFrame == frame) continue;
    if (t.life.expired()) {
      t.dead = true;
      continue;
    }
    t.elapsed += t.options.time == TimeMode::Game ? time.deltaTime : time.unscaledDeltaTime;
    // A zero or negative duration finishes on the first step and never reaches the division below.
    // The small tolerance keeps rounding in the summed frame times from costing an extra frame.
    bool finished = t.duration <= 0 || t.elapsed >= t.duration - 1e-9;
    float progress = finished ? 1.0f : static_cast<float>(t.elapsed / t.duration);
    Apply(t, EaseValue(t.options.ease, progress), finished);
    if (finished) {
      // Marked before the callback runs, so IsRunning is already false inside it. The callback is
      // moved out first because a tween started there can reallocate the list that holds `t`.
      t.dead = true;
      Callback done = std::move(t.options.onComplete);
      if (done) done();  // `t` may be invalid from here on
    }
  }
  std::erase_if(list_, [](const Tween& t) { return t.dead; });
}

}  // namespace engine
