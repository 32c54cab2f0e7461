// The picture taken of a world at its save, as the worlds list shows it: a small PNG beside the
// save. Whatever is found under a picture's name is checked before it is decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace voxel {

// The largest picture the game takes, in pixels (the picture keeps the view's aspect within
// this box), and the largest file it can make of one.
constexpr int kPictureWidth = 192;
constexpr int kPictureHeight = 192;
constexpr uint64_t kLargestPictureFile = uint64_t{kPictureWidth} * kPictureHeight * 4 * 2 + 4096;

struct WorldPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows top-down
};

// True when the bytes start as a PNG of a picture the game could have taken (both sides 1 to
// the largest); reads the header only, so a small file that declares a huge image costs
// nothing.
bool PictureHeaderFits(const uint8_t* data, size_t size);

// Decodes the PNG bytes when their header fits and their chunks are whole, each with its
// checksum; false, with `out` empty, for a damaged, foreign or oversized picture.
bool DecodePicture(const uint8_t* data, size_t size, WorldPicture& out);

// Reads and decodes the picture at `path` (a regular file within kLargestPictureFile, see
// engine::ReadRegularFile); false with `error` set on any fault.
bool LoadPicture(const std::filesystem::path& path, WorldPicture& out, std::string* error);

}  // namespace voxel
