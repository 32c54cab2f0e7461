/*
 * Loads WAV files into OpenAL buffers and plays them by name through a fixed pool of sources.
 * `Open` sets up the device and the context, fills the buffers and creates the sources; the later
 * calls depend on that context being current. `Play` and `PlayAt` both look the name up with
 * `Buffer` and hand over to `Start`, which picks a source. `SetListener` just stores where the
 * listener is and faces, and the next `PlayAt` uses it, so a sound already playing keeps the place
 * it was started with.
 */
#include "app/openal_sound.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/engine/log.h"

namespace {

constexpr size_t kSources = 16;  // sounds at once; the oldest gives way beyond that
// Positional sounds are at full strength within this many voxels, half at twice it, and
// silent beyond the last.
constexpr float kReferenceDistance = 4, kMaxDistance = 64;

// Reads a little-endian number from its highest byte down: the bytes 44 AC (hex) give 0xAC44,
// which is 44100. At most 4 bytes fit the result. The cast to `unsigned char` keeps bytes of 0x80
// and up from being sign-extended where `char` is signed.
uint32_t Le(const char* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

}  // namespace

bool ReadWav(const std::string& path, Pcm16& out) {
  std::ifstream f(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The length is tested first, because the comparisons read up to byte 12.
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    return false;
  }
  int bits = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const char* chunk = bytes.data() + at;
    const size_t size = Le(chunk + 4, 4);
    // The loop condition guarantees that `at + 8` lies within the file, so this subtraction cannot
    // wrap. A chunk that claims more than the rest of the file makes the read fail before its
    // bytes are touched.
    if (size > bytes.size() - at - 8) return false;
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
      if (Le(chunk + 8, 2) != 1) return false;  // PCM only
      out.channels = static_cast<int>(Le(chunk + 10, 2));
      out.rate = static_cast<int>(Le(chunk + 12, 4));
      bits = static_cast<int>(Le(chunk + 22, 2));
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      out.data.assign(chunk + 8, chunk + 8 + size);
    }
    // RIFF pads chunks to an even length without counting the pad byte in the size: a chunk of 5
    // bytes moves `at` on by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  // `bits` is still 0 when no format chunk was found, so such a file is refused here as well.
  return bits == 16 && (out.channels == 1 || out.channels == 2) && out.rate > 0 &&
         !out.data.empty();
}

std::unique_ptr<OpenAlSound> OpenAlSound::Open(const std::string& folder, std::string& error) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    error = "no audio device";
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    error = "the audio device gives no context";
    return nullptr;
  }
  std::unique_ptr<OpenAlSound> s(new OpenAlSound());
  s->device_ = device;
  s->context_ = context;
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);

  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".wav") files.push_back(entry.path());
  // Directory order is unspecified; sorting makes the load order and the order of the messages in
  // `error` repeatable.
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    Pcm16 pcm;
    if (!ReadWav(path.string(), pcm)) {
      error += (error.empty() ? "" : "; ") + path.string() + ": not a 16-bit PCM WAV file";
      continue;
    }
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, pcm.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data.data(),
                 static_cast<ALsizei>(pcm.data.size()), pcm.rate);
    // Sounds are known by file name without the extension: "click.wav" is played as "click".
    s->buffers_[path.stem().string()] = buffer;
  }
  s->sources_.resize(kSources);
  alGenSources(static_cast<ALsizei>(kSources), s->sources_.data());
  for (ALuint source : s->sources_) {
    alSourcef(source, AL_REFERENCE_DISTANCE, kReferenceDistance);
    alSourcef(source, AL_MAX_DISTANCE, kMaxDistance);
    alSourcef(source, AL_ROLLOFF_FACTOR, 1);
  }
  s->GainChanged();
  return s;
}

OpenAlSound::~OpenAlSound() {
  // The order matters: OpenAL refuses to delete a buffer that a source still uses, so the sources
  // go first. The context must still be current for both, and is released before it is destroyed
  // and its device closed.
  if (!sources_.empty()) {
    alSourceStopv(static_cast<ALsizei>(sources_.size()), sources_.data());
    alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
  }
  for (auto& [name, buffer] : buffers_)
    alDeleteBuffers(1, &buffer);
  alcMakeContextCurrent(nullptr);
  if (context_) alcDestroyContext(static_cast<ALCcontext*>(context_));
  if (device_) alcCloseDevice(static_cast<ALCdevice*>(device_));
}

unsigned OpenAlSound::Buffer(std::string_view name) {
  // Heterogeneous lookup would need a custom hash; the names are short, so this stays cheap.
  auto it = buffers_.find(std::string(name));
  if (it != buffers_.end()) return it->second;
  if (std::find(unknown_.begin(), unknown_.end(), name) == unknown_.end()) {
    unknown_.emplace_back(name);
    engine::Log::Warning("sound: no sound named \"" + std::string(name) + "\"");
  }
  return 0;
}

void OpenAlSound::Start(unsigned buffer, engine::Vec3 relative, bool positional, float volume) {
  // A free source, else the one started longest ago.
  ALuint source = 0;
  for (ALuint s : sources_) {
    ALint state = 0;
    alGetSourcei(s, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) {
      source = s;
      break;
    }
  }
  if (!source) {
    source = sources_[next_];
    // Advances round the pool, so that sounds which find it full in succession take different
    // sources; after index 15 comes 0.
    next_ = (next_ + 1) % sources_.size();
    alSourceStop(source);
  }
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  // Positions are relative to the listener: the world's doubles never reach OpenAL's floats.
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_POSITION, relative.x, relative.y, relative.z);
  // A rolloff of 0 switches off the weakening with distance for sounds that have no place in the
  // world.
  alSourcef(source, AL_ROLLOFF_FACTOR, positional ? 1.0f : 0.0f);
  alSourcef(source, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
  alSourcePlay(source);
}

void OpenAlSound::Play(std::string_view name, float volume) {
  if (const unsigned buffer = Buffer(name)) Start(buffer, {}, false, volume);
}

void OpenAlSound::PlayAt(std::string_view name, engine::Vec3d position, float volume) {
  const unsigned buffer = Buffer(name);
  if (!buffer) return;
  // Relative sources are placed in the listener's own space (x right, y up, -z ahead).
  const engine::Vec3d d = position - listener_;
  // Narrowed to float after the subtraction: with the listener at 100000000 and the sound at
  // 100000000.5, the 0.5 survives, whereas floats of that size are 8 apart.
  const engine::Vec3 w{static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.z)};
  const engine::Vec3 right = forward_.Cross(up_);
  // Projects the offset on the listener's axes. Facing -z with y up, `right` is (1, 0, 0); a sound
  // 5 voxels ahead has the offset (0, 0, -5), its dot product with `forward_` is 5, and the minus
  // sign puts it at z = -5, which is ahead for OpenAL.
  Start(buffer, {w.Dot(right), w.Dot(up_), -w.Dot(forward_)}, true, volume);
}

void OpenAlSound::SetListener(engine::Vec3d position, engine::Vec3 forward, engine::Vec3 up) {
  // Kept for PlayAt; the context's own listener stays at the origin looking along -z.
  listener_ = position;
  // Unit length is needed because `PlayAt` projects on these vectors; a longer one would stretch
  // the distances and make sounds fainter.
  forward_ = forward.Normalized();
  up_ = up.Normalized();
}

void OpenAlSound::GainChanged() {
  alListenerf(AL_GAIN, EffectsGain());
}
