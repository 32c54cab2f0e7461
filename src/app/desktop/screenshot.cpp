/*
 * Turns the current framebuffer into an opaque RGBA picture, shrinks it on request, encodes it as
 * a PNG in memory and picks file names. Pixels carries the picture between the steps:
 * ReadFramebuffer fills it, Downscale returns another, and WritePng only reads it.
 * NewScreenshotPath creates nothing; the file appears when WritePng is given the path.
 */
#include "app/desktop/screenshot.h"

#include <stb_image_write.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "app/desktop/gl_api.h"
#include "platform/engine/atomic_file.h"

namespace desktop {

void ReadFramebuffer(int width, int height, Pixels& out) {
  out.width = width;
  out.height = height;
  out.rgba.resize(size_t(width) * height * 4);
  // Rows must be packed tightly for the arithmetic below; an alignment of 8 set elsewhere would
  // pad rows of odd width.
  gl::PixelStorei(gl::kPackAlignment, 1);
  gl::ReadPixels(0, 0, width, height, gl::kRgba, gl::kUnsignedByte, out.rgba.data());
  // OpenGL's rows run bottom-up.
  const size_t row = size_t(width) * 4;
  // Swaps rows from the outside in: with a height of 5, rows 0 and 4, then 1 and 3, while the
  // middle row stays.
  for (int y = 0; y < height / 2; ++y)
    std::swap_ranges(out.rgba.begin() + y * row, out.rgba.begin() + (y + 1) * row,
                     out.rgba.begin() + (height - 1 - y) * row);
  // Drawing can leave any alpha behind, which would show as transparency in the PNG.
  for (size_t i = 3; i < out.rgba.size(); i += 4)
    out.rgba[i] = 255;
}

bool WritePng(const std::string& path, const Pixels& pixels, std::string& error) {
  std::filesystem::path file(path);
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // Made in memory and written as every file of the profile is: never through a link, never
  // half there.
  std::vector<uint8_t> png;
  // The encoder hands over its output in pieces; the context pointer is the vector that collects
  // them.
  auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
  };
  if (pixels.width <= 0 || pixels.height <= 0 ||
      !stbi_write_png_to_func(append, &png, pixels.width, pixels.height, 4, pixels.rgba.data(),
                              pixels.width * 4)) {
    error = "cannot write the screenshot " + path;
    return false;
  }
  std::string why;
  if (!engine::WriteFileAtomically(file, png.data(), png.size(), &why)) {
    error = "cannot write the screenshot " + path + ": " + why;
    return false;
  }
  return true;
}

std::string NewScreenshotPath(const std::string& folder) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::filesystem::path base = std::filesystem::path(folder) / ("quarrimo-" + std::string(stamp));
  std::string path = base.string() + ".png";
  // Anything under a name takes it, a link to nowhere too: a screenshot replaces nothing.
  auto taken = [](const std::string& p) {
    std::error_code ec;
    return std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found;
  };
  // The first name has no number, so the second one tried ends in -2.
  for (int n = 2; taken(path); ++n)
    path = base.string() + "-" + std::to_string(n) + ".png";
  return path;
}

Pixels Downscale(const Pixels& in, int maxWidth, int maxHeight) {
  if (in.width <= 0 || in.height <= 0 || maxWidth <= 0 || maxHeight <= 0 ||
      (in.width <= maxWidth && in.height <= maxHeight)) {
    // A box without area also gives the picture back unshrunk, which keeps zero out of the
    // divisions below.
    return in;
  }
  Pixels out;
  // The side that overflows the box more sets the scale; the other keeps the aspect.
  if (int64_t{in.width} * maxHeight >= int64_t{in.height} * maxWidth) {
    // Cross-multiplied in 64 bits to compare the ratios without rounding: 1920 by 1080 in a box of
    // 800 by 800 takes this branch and becomes 800 by 450.
    out.width = maxWidth;
    out.height = std::max(1, static_cast<int>(int64_t{in.height} * maxWidth / in.width));
  } else {
    out.height = maxHeight;
    out.width = std::max(1, static_cast<int>(int64_t{in.width} * maxHeight / in.height));
  }
  out.rgba.resize(size_t(out.width) * out.height * 4);
  for (int y = 0; y < out.height; ++y) {
    // Each box ends where the next begins, so every source row counts once: 5 rows shrunk to 2
    // split into 0 to 2 and 2 to 5, ends excluded.
    const int y0 = y * in.height / out.height,
              y1 = std::max(y0 + 1, (y + 1) * in.height / out.height);
    for (int x = 0; x < out.width; ++x) {
      const int x0 = x * in.width / out.width,
                x1 = std::max(x0 + 1, (x + 1) * in.width / out.width);
      uint32_t sum[4] = {};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx)
          for (int c = 0; c < 4; ++c)
            sum[c] += in.At(sx, sy)[c];
      // Boxes can differ in size, so the divisor is worked out for each; the max calls above keep
      // it at least 1.
      const uint32_t n = uint32_t(x1 - x0) * uint32_t(y1 - y0);
      uint8_t* o = &out.rgba[(size_t(y) * out.width + x) * 4];
      for (int c = 0; c < 4; ++c)
        o[c] = static_cast<uint8_t>(sum[c] / n);
    }
  }
  return out;
}

}  // namespace desktop
