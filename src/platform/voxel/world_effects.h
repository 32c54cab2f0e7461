// Particle bursts and sounds as records that a renderer and a mixer read: the engine only says
// what happened where; how it looks and sounds is theirs.
#pragma once

#include <cstdint>
#include <deque>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/sound.h"
#include "platform/voxel/voxel.h"

namespace voxel {

enum class BurstStyle : uint8_t {
  Destruction,  // a voxel broke
  Damage,       // a voxel was hit and survived
  Explosion,
};

struct ParticleBurst {
  uint64_t sequence = 0;   // grows by one per record, shared with the sounds
  engine::Vec3d position;  // world coordinates
  BurstStyle style = BurstStyle::Destruction;
  int count = 20;
  float intensity = 1;
  std::optional<VoxelTypeId> voxelType;  // particles take this voxel's material
  engine::Color colourStart;             // colour over the particles' life, start to end
  engine::Color colourEnd;
};

struct SoundEvent {
  uint64_t sequence = 0;
  std::string name;        // sound name from content; never empty
  engine::Vec3d position;  // world coordinates
  float volume = 1;
};

// The latest records of each kind; older ones drop off, so a reader that falls behind loses
// the oldest, never blocks the world.
class WorldEffects {
 public:
  static constexpr size_t kKeep = 256;

  void Burst(ParticleBurst burst) {
    burst.sequence = ++sequence_;
    Push(bursts_, std::move(burst));
  }
  void Sound(std::string name, engine::Vec3d position, float volume = 1) {
    if (name.empty()) return;
    Push(sounds_, SoundEvent{++sequence_, std::move(name), position, volume});
  }

  const std::deque<ParticleBurst>& Bursts() const { return bursts_; }
  const std::deque<SoundEvent>& Sounds() const { return sounds_; }
  uint64_t LastSequence() const { return sequence_; }  // readers keep this to read only news
  std::vector<ParticleBurst> BurstsSince(uint64_t sequence) const {
    return Since(bursts_, sequence);
  }
  std::vector<SoundEvent> SoundsSince(uint64_t sequence) const { return Since(sounds_, sequence); }
  // Plays the sounds recorded after `heard` from their places, oldest first, and moves `heard`
  // past them. Allocates nothing.
  void PlayNewSounds(engine::SoundPlayer& player, uint64_t& heard) const {
    auto first = sounds_.end();
    while (first != sounds_.begin() && std::prev(first)->sequence > heard)
      --first;
    for (auto it = first; it != sounds_.end(); ++it)
      player.PlayAt(it->name, it->position, it->volume);
    heard = sequence_;
  }

 private:
  template <class T>
  static void Push(std::deque<T>& list, T item) {
    if (list.size() >= kKeep) list.pop_front();
    list.push_back(std::move(item));
  }
  template <class T>
  static std::vector<T> Since(const std::deque<T>& list, uint64_t sequence) {
    std::vector<T> out;
    for (const T& item : list) {
      if (item.sequence > sequence) out.push_back(item);
    }
    return out;
  }

  std::deque<ParticleBurst> bursts_;
  std::deque<SoundEvent> sounds_;
  uint64_t sequence_ = 0;
};

}  // namespace voxel
