/*
 * Keeps the volume settings shared by the sound players, and the bounded request log of the
 * recording one.
 */
#include "platform/engine/sound.h"

#include <algorithm>
#include <utility>

namespace engine {

void SoundPlayer::SetVolume(SoundChannel channel, float volume) {
  // Out-of-range values are pulled in, so 1.7 is stored as 1. GainChanged comes after the store,
  // letting an override read the new EffectsGain.
  volume = std::clamp(volume, 0.0f, 1.0f);
  (channel == SoundChannel::Master ? master_ : effects_) = volume;
  GainChanged();
}

float SoundPlayer::Volume(SoundChannel channel) const {
  return channel == SoundChannel::Master ? master_ : effects_;
}

void SoundPlayer::SetMuted(bool muted) {
  muted_ = muted;
  GainChanged();
}

void RecordingSound::Play(std::string_view name, float volume) {
  Keep({std::string(name), false, {}, volume});
}

void RecordingSound::PlayAt(std::string_view name, Vec3d position, float volume) {
  Keep({std::string(name), true, position, volume});
}

void RecordingSound::Keep(Request request) {
  // Makes room before adding, so the list never exceeds kKeep.
  if (requests_.size() >= kKeep) requests_.erase(requests_.begin());
  requests_.push_back(std::move(request));
}

std::vector<std::string> RecordingSound::Names() const {
  std::vector<std::string> names;
  for (const Request& r : requests_)
    names.push_back(r.name);
  return names;
}

}  // namespace engine
