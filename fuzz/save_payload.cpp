// A world save's payload behind a valid header: the input is compressed and sealed with the
// right sizes and checksums here, so every run reaches the payload's parser (which the raw
// fuzzer seldom passes, the checksums being in the way). The first byte picks the format
// version.
#include <vector>

#include "save_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::QuietLog();
  const uint32_t version = data[0] == 1 ? 1 : voxel::kSaveFormatVersion;
  const std::vector<uint8_t> file = fuzz::Seal(version, data + 1, size - 1);
  fuzz::CheckDecode(file.data(), file.size());
  return 0;
}
