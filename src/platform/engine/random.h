// Seedable random source (xoshiro128**), the same sequence for the same seed on every run.
#pragma once

#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(uint32_t seed = 0x51A7E5u) { Seed(seed); }
  void Seed(uint32_t seed);
  float Value();                                  // uniform in [0, 1)
  int Range(int minInclusive, int maxExclusive);  // minInclusive when the range is empty
  float Range(float minInclusive, float maxInclusive);
  uint32_t NextU32();

 private:
  uint32_t s_[4];
};

}  // namespace engine
