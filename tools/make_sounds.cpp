// Synthesises the game's sounds from content/sounds/sounds.json into short WAV files beside
// it (16-bit mono PCM), so a sound is tuned by editing its numbers and running this again.
// Run: make_sounds <content/sounds folder>.
//
// A sound is a list of layers mixed together; each layer is
//   {"wave": "noise" | "sine" | "triangle" | "square" | "saw",
//    "start": seconds, "length": seconds, "gain": 0..1,
//    "pitch": [from Hz, to Hz]            (tones; swept exponentially over the layer),
//    "attack": seconds, "decay": curve    (the envelope: a linear rise, then a fall of that
//                                          power: 1 linear, 3 quick),
//    "lowpass": [from Hz, to Hz], "highpass": [from Hz, to Hz]   (one-pole, swept),
//    "tremolo": [Hz, depth 0..1]}         (crackle and rustle)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

struct Sweep {
  double from = 0, to = 0;
  bool set = false;
  double At(double t) const {  // t in [0, 1], exponential between positive ends
    if (from > 0 && to > 0) return from * std::pow(to / from, t);
    return from + (to - from) * t;
  }
};

Sweep ReadSweep(const json& layer, const char* key) {
  Sweep s;
  if (!layer.contains(key)) return s;
  const json& v = layer[key];
  s.set = true;
  if (v.is_array()) {
    s.from = v.at(0).get<double>();
    s.to = v.at(1).get<double>();
  } else {
    s.from = s.to = v.get<double>();
  }
  return s;
}

// A small deterministic noise source, so regenerating gives the same files.
struct Noise {
  uint32_t state;
  double Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (state / 4294967295.0) * 2 - 1;
  }
};

void AddLayer(const json& layer, uint32_t seed, std::vector<double>& out) {
  const std::string wave = layer.value("wave", "noise");
  const double start = layer.value("start", 0.0), length = layer.value("length", 0.2);
  const double gain = layer.value("gain", 0.5),
               attack = std::max(layer.value("attack", 0.005), 1e-4);
  const double decay = layer.value("decay", 2.0);
  const Sweep pitch = ReadSweep(layer, "pitch"), low = ReadSweep(layer, "lowpass"),
              high = ReadSweep(layer, "highpass"), tremolo = ReadSweep(layer, "tremolo");
  const int first = int(start * kRate), count = int(length * kRate);
  if (out.size() < size_t(first + count)) out.resize(size_t(first + count), 0);
  Noise noise{seed * 2654435761u + 1};
  double phase = 0, lowState = 0, highState = 0, highInput = 0;
  for (int i = 0; i < count; ++i) {
    const double t = double(i) / kRate, u = double(i) / count;
    double v = 0;
    if (wave == "noise") {
      v = noise.Next();
    } else {
      phase += (pitch.set ? pitch.At(u) : 440.0) / kRate;
      phase -= std::floor(phase);
      if (wave == "sine") v = std::sin(2 * kPi * phase);
      if (wave == "triangle") v = 1 - 4 * std::abs(phase - 0.5);
      if (wave == "square") v = phase < 0.5 ? 0.7 : -0.7;
      if (wave == "saw") v = 2 * phase - 1;
    }
    if (low.set) {  // one-pole low-pass
      const double a = 1 - std::exp(-2 * kPi * low.At(u) / kRate);
      lowState += a * (v - lowState);
      v = lowState;
    }
    if (high.set) {  // one-pole high-pass
      const double a = std::exp(-2 * kPi * high.At(u) / kRate);
      highState = a * (highState + v - highInput);
      highInput = v;
      v = highState;
    }
    double envelope = t < attack
                          ? t / attack
                          : std::pow(1 - (t - attack) / std::max(length - attack, 1e-4), decay);
    if (tremolo.set)
      envelope *= 1 - tremolo.to * (0.5 + 0.5 * std::sin(2 * kPi * tremolo.from * t));
    out[size_t(first + i)] += v * gain * std::max(envelope, 0.0);
  }
}

uint32_t NameHash(const std::string& name) {  // FNV-1a
  uint32_t h = 2166136261u;
  for (unsigned char c : name)
    h = (h ^ c) * 16777619u;
  return h;
}

bool WriteWav(const std::string& path, const std::vector<double>& samples) {
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t bytes = uint32_t(samples.size() * 2);
  f.write("RIFF", 4);
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(bytes);
  for (double s : samples) {
    const auto v = int16_t(std::lround(std::clamp(s, -1.0, 1.0) * 32767));
    f.write(reinterpret_cast<const char*>(&v), 2);
  }
  return bool(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sounds <content/sounds folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::ifstream in(folder + "/sounds.json");
  std::stringstream text;
  text << in.rdbuf();
  const json doc = json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.contains("sounds") || !doc["sounds"].is_object()) {
    std::fprintf(stderr, "%s/sounds.json: not a sound table ({\"sounds\": {...}})\n",
                 folder.c_str());
    return 1;
  }
  try {
    for (const auto& [name, layers] : doc["sounds"].items()) {
      std::vector<double> samples;
      uint32_t seed = 1;
      for (const json& layer : layers)
        AddLayer(layer, seed++ + NameHash(name), samples);
      // A few milliseconds of fade at the end, so no sound stops with a click.
      const size_t tail = std::min<size_t>(samples.size(), kRate / 200);
      for (size_t i = 0; i < tail; ++i)
        samples[samples.size() - 1 - i] *= double(i) / tail;
      if (!WriteWav(folder + "/" + name + ".wav", samples)) {
        std::fprintf(stderr, "cannot write %s.wav\n", name.c_str());
        return 1;
      }
      std::printf("%s.wav: %.2f s\n", name.c_str(), double(samples.size()) / kRate);
    }
  } catch (const json::exception& e) {
    std::fprintf(stderr, "sounds.json: %s\n", e.what());
    return 1;
  }
  return 0;
}
