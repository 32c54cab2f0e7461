#include "app/desktop/screenshot.h"

#include <stb_image_write.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "app/desktop/gl_api.h"

namespace desktop {

void ReadFramebuffer(int width, int height, Pixels& out) {
  out.width = width;
  out.height = height;
  out.rgba.resize(size_t(width) * height * 4);
  gl::PixelStorei(gl::kPackAlignment, 1);
  gl::ReadPixels(0, 0, width, height, gl::kRgba, gl::kUnsignedByte, out.rgba.data());
  // OpenGL's rows run bottom-up.
  const size_t row = size_t(width) * 4;
  for (int y = 0; y < height / 2; ++y)
    std::swap_ranges(out.rgba.begin() + y * row, out.rgba.begin() + (y + 1) * row,
                     out.rgba.begin() + (height - 1 - y) * row);
  for (size_t i = 3; i < out.rgba.size(); i += 4)
    out.rgba[i] = 255;
}

bool WritePng(const std::string& path, const Pixels& pixels, std::string& error) {
  std::filesystem::path file(path);
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (pixels.width <= 0 || pixels.height <= 0 ||
      !stbi_write_png(path.c_str(), pixels.width, pixels.height, 4, pixels.rgba.data(),
                      pixels.width * 4)) {
    error = "cannot write the screenshot " + path;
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
  for (int n = 2; std::filesystem::exists(path); ++n)
    path = base.string() + "-" + std::to_string(n) + ".png";
  return path;
}

}  // namespace desktop
