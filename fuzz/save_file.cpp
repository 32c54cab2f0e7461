// A world save file as it is read from disk: any bytes at all.
#include "save_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  fuzz::CheckDecode(data, size);
  return 0;
}
