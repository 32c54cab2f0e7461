// What the game asks to hear: short named sounds (the files of content/sounds), heard alike
// everywhere (the UI) or from a place in the world, fading with the distance to the listener.
// The program plays them through OpenAL; runs without an audio device, and tests, use the
// silent player here or the recording one, which keeps what was asked for, in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace engine {

enum class SoundChannel {
  Master,   // everything
  Effects,  // the world's and the UI's sounds
};

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;

  // Plays the named sound, heard alike everywhere; an unknown name plays nothing.
  virtual void Play(std::string_view name, float volume = 1) = 0;
  // Plays the named sound from `position` (world coordinates), fading with distance.
  virtual void PlayAt(std::string_view name, Vec3d position, float volume = 1) = 0;
  // Where positional sounds are heard from: the camera's position (world coordinates) and the
  // directions it looks along and holds up.
  virtual void SetListener(Vec3d position, Vec3 forward, Vec3 up) = 0;

  // A channel's volume, clamped to [0, 1]; both start at 1.
  void SetVolume(SoundChannel channel, float volume);
  float Volume(SoundChannel channel) const;
  void SetMuted(bool muted);
  bool Muted() const { return muted_; }
  // What an effect plays at: master times effects, 0 while muted.
  float EffectsGain() const { return muted_ ? 0 : master_ * effects_; }

 protected:
  virtual void GainChanged() {}  // a volume or the mute changed

 private:
  float master_ = 1, effects_ = 1;
  bool muted_ = false;
};

// Plays nothing (no audio device, headless runs).
class SilentSound : public SoundPlayer {
 public:
  void Play(std::string_view, float) override {}
  void PlayAt(std::string_view, Vec3d, float) override {}
  void SetListener(Vec3d, Vec3, Vec3) override {}
};

// Keeps the requests, in order, for tests and dumps to read; plays nothing. Beyond kKeep the
// oldest drop off, so a long silent run does not grow without end.
class RecordingSound : public SoundPlayer {
 public:
  static constexpr size_t kKeep = 1024;
  struct Request {
    std::string name;
    bool positional = false;
    Vec3d position;  // world coordinates, when positional
    float volume = 1;
  };
  void Play(std::string_view name, float volume = 1) override;
  void PlayAt(std::string_view name, Vec3d position, float volume = 1) override;
  void SetListener(Vec3d position, Vec3, Vec3) override { listener_ = position; }

  const std::vector<Request>& Requests() const { return requests_; }
  std::vector<std::string> Names() const;  // the requests' names, in order
  void Clear() { requests_.clear(); }
  Vec3d Listener() const { return listener_; }

 private:
  void Keep(Request request);
  std::vector<Request> requests_;
  Vec3d listener_;
};

}  // namespace engine
