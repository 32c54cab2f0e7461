#include "platform/voxel/world_picture.h"

#include <stb_image.h>

#include <climits>
#include <cstring>

#include "platform/engine/atomic_file.h"
#include "platform/voxel/crc32.h"

namespace voxel {

namespace {

uint32_t BigEndian32(const uint8_t* at) {
  return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}

// True when the chunks after the signature run whole to IEND, each with its checksum, IHDR
// first and no image data chunk empty: a damaged file is told before the decoder sees it (the
// decoder checks no checksum, and an empty first data chunk trips it).
bool ChunksSound(const uint8_t* data, size_t size) {
  for (size_t at = 8, n = 0; size - at >= 12; ++n) {
    const uint32_t length = BigEndian32(data + at);
    if (length > size - at - 12) return false;
    const uint8_t* type = data + at + 4;
    if ((n == 0) != (std::memcmp(type, "IHDR", 4) == 0)) return false;
    if (length == 0 && std::memcmp(type, "IDAT", 4) == 0) return false;
    if (Crc32(type, length + 4) != BigEndian32(type + 4 + length)) return false;
    if (std::memcmp(type, "IEND", 4) == 0) return true;
    at += 12 + size_t{length};
  }
  return false;
}

}  // namespace

bool PictureHeaderFits(const uint8_t* data, size_t size) {
  // The game writes PNG only; no other decoder of the library gets to see the bytes.
  static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (size > INT_MAX || size < sizeof kPngSignature ||
      std::memcmp(data, kPngSignature, sizeof kPngSignature) != 0) {
    return false;
  }
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &channels)) return false;
  return w >= 1 && h >= 1 && w <= kPictureWidth && h <= kPictureHeight;
}

bool DecodePicture(const uint8_t* data, size_t size, WorldPicture& out) {
  out = {};
  if (!PictureHeaderFits(data, size) || !ChunksSound(data, size)) return false;
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
  if (!pixels) return false;
  out.width = w;
  out.height = h;
  out.rgba.assign(pixels, pixels + size_t(w) * h * 4);
  stbi_image_free(pixels);
  return true;
}

bool LoadPicture(const std::filesystem::path& path, WorldPicture& out, std::string* error) {
  out = {};
  std::vector<uint8_t> bytes;
  if (!engine::ReadRegularFile(path, kLargestPictureFile, bytes, error)) return false;
  if (DecodePicture(bytes.data(), bytes.size(), out)) return true;
  if (error) *error = path.string() + " is not a picture the game took (damaged or too large)";
  return false;
}

}  // namespace voxel
