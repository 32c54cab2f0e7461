/*
 * Expands a 32-bit seed into four state words and scales raw 32-bit draws into floats and
 * integers. Every non-empty draw advances the state once, so changing the number or order of calls
 * shifts all later results.
 */
#include "platform/engine/random.h"

#include <algorithm>

namespace engine {
namespace {
uint32_t Rotl(uint32_t x, int k) {
  return (x << k) | (x >> (32 - k));
}
uint32_t SplitMix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
}
}  // namespace

void Random::Seed(uint32_t seed) {
  uint64_t st = seed;
  for (uint32_t& s : s_)
    s = SplitMix(st);
}

uint32_t Random::NextU32() {
  uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

float Random::Value() {
  // The top 24 bits fit a float exactly, so the largest result is 16777215/16777216, still below
  // 1.
  return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f);
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widening first keeps the full int span from overflowing. For Range(10, 14) a draw of
  // 0xC0000000 gives (0xC0000000 * 4) >> 32 = 3, so 13.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  return static_cast<int>(minInclusive + static_cast<int64_t>((uint64_t{NextU32()} * span) >> 32));
}

float Random::Range(float minInclusive, float maxInclusive) {
  float t = static_cast<float>(NextU32()) * (1.0f / 4294967295.0f);
  float v = minInclusive + (maxInclusive - minInclusive) * t;
  // Near t = 1 the sum can round past the upper bound.
  return minInclusive <= maxInclusive ? std::min(v, maxInclusive) : std::max(v, maxInclusive);
}

}  // namespace engine
