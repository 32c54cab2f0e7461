/*
 * Observe copies the world's new particle bursts and the latest reminder into its own records,
 * stamped with game time, so drawing can ask for them later.
 */
#include "app/desktop/effect_tracker.h"

#include <algorithm>

#include "platform/engine/runtime.h"
#include "platform/voxel/world_view.h"

namespace desktop {

EffectTracker::EffectTracker() {
  bursts_.reserve(kMaxBursts);
}

void EffectTracker::Observe(engine::Runtime& runtime, const PlatformScreen* platform) {
  now_ = runtime.Time().time;
  const voxel::WorldView* world = voxel::CurrentWorldView();
  // Comparing owners both ways tells whether two tokens belong to the same world without locking
  // them, and works for empty or expired ones.
  std::weak_ptr<char> token = world ? world->Life() : std::weak_ptr<char>{};
  // A new world numbers its records from the start again.
  if (world_.owner_before(token) || token.owner_before(world_)) {
    world_ = std::move(token);
    bursts_.clear();
    lastSequence_ = 0;
  }
  std::erase_if(bursts_, [&](const Burst& b) { return now_ - b.born > kBurstSeconds; });
  if (world) {
    for (const voxel::ParticleBurst& b : world->effects().Bursts()) {
      // The world may still list bursts taken in an earlier frame.
      if (b.sequence <= lastSequence_) continue;
      if (bursts_.size() >= kMaxBursts) bursts_.erase(bursts_.begin());
      bursts_.push_back({b, now_});
    }
    lastSequence_ = world->effects().LastSequence();
  }

  if (platform && platform->RemindersShown() != showings_) {
    showings_ = platform->RemindersShown();
    // With no reminder to fetch, the toast keeps its old start time.
    if (platform->LatestReminder(toast_.title, toast_.text)) toast_.born = now_;
  }
}

}  // namespace desktop
