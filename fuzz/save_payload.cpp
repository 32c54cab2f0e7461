// A world save's payload behind a valid header: the input is compressed and sealed with the
// right sizes and checksums here, so every run reaches the payload's parser (which the raw
// fuzzer seldom passes, the checksums being in the way). The first byte picks the format
// version.
#include <zstd.h>

#include <cstring>
#include <vector>

#include "platform/voxel/crc32.h"
#include "save_round_trip.h"

namespace {

void Put32(uint8_t* at, uint32_t v) {
  std::memcpy(at, &v, 4);
}
void Put64(uint8_t* at, uint64_t v) {
  std::memcpy(at, &v, 8);
}

// The file layout, as EncodeWorld writes it: magic, version, flags, raw and packed sizes,
// the packed payload's CRC-32, the header's CRC-32, then one zstd frame with its checksum.
std::vector<uint8_t> Seal(uint32_t version, const uint8_t* payload, size_t size) {
  constexpr size_t kHeader = 40;
  std::vector<uint8_t> file(kHeader + ZSTD_compressBound(size));
  ZSTD_CCtx* cctx = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, 1);
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
  const size_t packed =
      ZSTD_compress2(cctx, file.data() + kHeader, file.size() - kHeader, payload, size);
  ZSTD_freeCCtx(cctx);
  FUZZ_CHECK(!ZSTD_isError(packed));
  file.resize(kHeader + packed);
  std::memcpy(file.data(), "QRMWORLD", 8);
  Put32(file.data() + 8, version);
  Put32(file.data() + 12, 0);
  Put64(file.data() + 16, size);
  Put64(file.data() + 24, packed);
  Put32(file.data() + 32, voxel::Crc32(file.data() + kHeader, packed));
  Put32(file.data() + 36, voxel::Crc32(file.data(), 36));
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::QuietLog();
  const uint32_t version = data[0] == 1 ? 1 : voxel::kSaveFormatVersion;
  const std::vector<uint8_t> file = Seal(version, data + 1, size - 1);
  fuzz::CheckDecode(file.data(), file.size());
  return 0;
}
