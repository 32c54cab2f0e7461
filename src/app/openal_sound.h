// The sound player on OpenAL (OpenAL Soft on the desktop, the browser's built-in one on the
// web): the WAV files of a content folder as buffers, a small pool of sources, positional
// sounds placed relative to the listener so that far worlds keep their precision.
// NOTE: it knows no window library; both front ends use it as it stands.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/sound.h"

// A WAV file's 16-bit PCM samples, channels interleaved.
struct Pcm16 {
  int channels = 0;
  int rate = 0;
  std::vector<char> data;  // little-endian samples, as the file holds them
};
// Reads a RIFF WAVE file of 16-bit PCM, mono or stereo; false when it is anything else.
bool ReadWav(const std::string& path, Pcm16& out);

class OpenAlSound : public engine::SoundPlayer {
 public:
  // Opens the default audio device and loads every <folder>/*.wav (16-bit PCM, mono or
  // stereo). Null, with `error`, when there is no device; a file that cannot be read is left
  // out and named in `error` too.
  static std::unique_ptr<OpenAlSound> Open(const std::string& folder, std::string& error);
  ~OpenAlSound() override;
  OpenAlSound(const OpenAlSound&) = delete;
  OpenAlSound& operator=(const OpenAlSound&) = delete;

  void Play(std::string_view name, float volume) override;
  void PlayAt(std::string_view name, engine::Vec3d position, float volume) override;
  void SetListener(engine::Vec3d position, engine::Vec3 forward, engine::Vec3 up) override;

  size_t SoundCount() const { return buffers_.size(); }

 protected:
  void GainChanged() override;

 private:
  OpenAlSound() = default;
  // The buffer of that name, or 0; unknown names are logged once each.
  unsigned Buffer(std::string_view name);
  void Start(unsigned buffer, engine::Vec3 relative, bool positional, float volume);

  void* device_ = nullptr;
  void* context_ = nullptr;
  std::unordered_map<std::string, unsigned> buffers_;
  std::vector<std::string> unknown_;  // names asked for that no file has
  std::vector<unsigned> sources_;
  size_t next_ = 0;  // the source to take when all are busy
  engine::Vec3d listener_;
  engine::Vec3 forward_{0, 0, -1}, up_{0, 1, 0};
};
