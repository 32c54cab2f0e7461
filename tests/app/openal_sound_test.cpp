// The sound files the game plays: every sound that content or code names is one of ours, and
// the reader takes exactly the files the synthesiser writes.
#include "app/openal_sound.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

// The string values of every member named "...Sound" in a JSON tree.
void CollectSoundNames(const nlohmann::json& j, std::set<std::string>& out) {
  // Walks the tree depth first and adds to the caller's set, so one set can gather names over many
  // files and a name used twice counts once.
  if (j.is_object()) {
    for (const auto& [key, value] : j.items()) {
      // The length check leaves out a member called just "Sound", which is five letters long;
      // empty strings are left out too.
      if (key.size() > 5 && key.ends_with("Sound") && value.is_string() &&
          !value.get<std::string>().empty()) {
        out.insert(value.get<std::string>());
      }
      CollectSoundNames(value, out);
    }
  } else if (j.is_array()) {
    for (const nlohmann::json& v : j)
      CollectSoundNames(v, out);
  }
}

TEST(SoundFiles, EverySoundTheGameNamesIsAShortAudibleWav) {
  const fs::path content = QUARRIMO_CONTENT_DIR;
  // Named in code: button presses, the reward jingle and the ads' sounds.
  std::set<std::string> names = {"ui_press", "reward", "ad_video", "ad_interstitial"};
  for (const auto& entry : fs::recursive_directory_iterator(content)) {
    // JSON lying directly in a folder called "sounds" is not searched for names.
    if (entry.path().extension() != ".json" || entry.path().parent_path().filename() == "sounds")
      continue;
    std::ifstream f(entry.path());
    std::stringstream text;
    text << f.rdbuf();
    // With exceptions off, malformed JSON gives a discarded value, neither object nor array, so
    // such a file adds no names and does not stop the test.
    CollectSoundNames(nlohmann::json::parse(text.str(), nullptr, false), names);
  }
  // Four names are there from the start, so content must add at least nine others; without this, a
  // search that found nothing would still pass.
  EXPECT_GT(names.size(), 12u) << "dig sounds per voxel, place, throw, explosion...";
  for (const std::string& name : names) {
    Pcm16 pcm;
    // The assertion ends the test at the first unreadable file, before the channel count and rate
    // are used as divisors.
    ASSERT_TRUE(ReadWav((content / "sounds" / (name + ".wav")).string(), pcm)) << name;
    // Two bytes a sample, then split by channel: 8000 bytes of stereo are 2000 samples per
    // channel, or 0.25 s at 8000 Hz.
    const size_t samples = pcm.data.size() / 2 / size_t(pcm.channels);
    const double seconds = double(samples) / pcm.rate;
    EXPECT_GT(seconds, 0.03) << name;
    EXPECT_LT(seconds, 2.0) << name;
    int peak = 0;
    for (size_t i = 0; i + 1 < pcm.data.size(); i += 2) {
      // Joins the low byte first, then the high one, through uint8_t so that a negative char does
      // not spread its sign bits. Bytes 00 80 give -32768, whose absolute value needs the int
      // below.
      const auto v = int16_t(uint8_t(pcm.data[i]) | uint8_t(pcm.data[i + 1]) << 8);
      peak = std::max(peak, std::abs(int(v)));
    }
    EXPECT_GT(peak, 32767 / 10) << name << " is too quiet to hear";
  }
}

TEST(SoundFiles, TheReaderRefusesWhatIsNotSixteenBitPcm) {
  auto wav = [](uint16_t format, uint16_t channels, uint16_t bits, uint32_t dataBytes) {
    std::string s;
    auto u32 = [&](uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); };
    s += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36.
    u32(36 + dataBytes);
    s += "WAVEfmt ";
    u32(16);
    u16(format);
    u16(channels);
    u32(8000);
    u32(8000u * channels * bits / 8);
    u16(uint16_t(channels * bits / 8));
    u16(bits);
    s += "data";
    u32(dataBytes);
    // At most 64 bytes are written whatever the header claims, which is how the 4096 case ends up
    // with a data chunk longer than its file.
    s.append(std::min<uint32_t>(dataBytes, 64), '\1');
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
    bool read;
  } cases[] = {
      {"mono 16-bit", wav(1, 1, 16, 64), true},
      {"stereo 16-bit", wav(1, 2, 16, 64), true},
      {"8-bit", wav(1, 1, 8, 64), false},
      {"floating point", wav(3, 1, 32, 64), false},
      {"no samples", wav(1, 1, 16, 0), false},
      {"a data chunk longer than the file", wav(1, 1, 16, 4096), false},
      {"not RIFF", "hello", false},
  };
  const fs::path path = fs::temp_directory_path() / ("quarrimo_wav_" + std::to_string(getpid()));
  for (const Case& c : cases) {
    // The unnamed stream closes at the end of the statement, so the bytes are on disk before
    // ReadWav opens the file; each case overwrites the last.
    std::ofstream(path, std::ios::binary) << c.bytes;
    Pcm16 pcm;
    EXPECT_EQ(ReadWav(path.string(), pcm), c.read) << c.what;
  }
  fs::remove(path);
}

}  // namespace
