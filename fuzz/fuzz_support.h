// What the fuzzers share: a quiet log and the shipped voxel catalogue.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/engine/log.h"
#include "platform/voxel/voxel_catalogue.h"

namespace fuzz {

// Refusals are logged; a fuzzer makes millions, so they are neither echoed nor piled up.
inline void QuietLog() {
  engine::Log::SetEcho(false);
  engine::Log::Clear();
}

// The catalogue the game ships, which saves are checked against.
inline const voxel::VoxelCatalogue& ShippedCatalogue() {
  static const voxel::VoxelCatalogue catalogue = [] {
    std::string error;
    auto loaded = voxel::VoxelCatalogue::LoadFolder(QUARRIMO_CONTENT_DIR "/voxels", &error);
    if (!loaded) {
      std::fprintf(stderr, "the shipped voxel catalogue does not load: %s\n", error.c_str());
      std::abort();
    }
    return *loaded;
  }();
  return catalogue;
}

// A broken promise of the code under test: the fuzzer keeps the input that shows it.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

}  // namespace fuzz
