// Screenshots: the framebuffer's pixels and the PNG files they go to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace desktop {

struct Pixels {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows top-down, opaque
  const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

// Reads what has been drawn into the current framebuffer, `width` by `height` pixels.
void ReadFramebuffer(int width, int height, Pixels& out);

// The pixels shrunk to fit in `maxWidth` by `maxHeight` keeping the aspect, each a box average;
// a picture that fits already is returned as it is.
Pixels Downscale(const Pixels& pixels, int maxWidth, int maxHeight);

// Writes the pixels as a PNG, through engine::WriteFileAtomically (a link at the path is
// replaced, never written through); false with a message naming the file on failure. Creates
// the folder when it is missing.
bool WritePng(const std::string& path, const Pixels& pixels, std::string& error);

// A new file name in `folder` after the local time: quarrimo-20240315-093000.png (with -2,
// -3... when taken within the same second, or when anything, a link too, has the name).
std::string NewScreenshotPath(const std::string& folder);

}  // namespace desktop
