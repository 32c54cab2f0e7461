/*
 * Decodes a column of tiles into RGBA bytes and finds single pixels in it, with the last tile
 * standing in for an index out of range.
 */
#include "app/desktop/tile_set.h"

#include <stb_image.h>

namespace desktop {

std::optional<TileSet> TileSet::Load(const std::string& folder, std::string& error) {
  const std::string path = folder + "/tiles.png";
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!pixels) {
    error = "cannot read the tile set " + path + ": " + stbi_failure_reason();
    return std::nullopt;
  }
  TileSet set;
  // A 16x64 image gives size 16 and count 4; a 16x40 one leaves count at 0, which the check below
  // turns into the error.
  if (w > 0 && h % w == 0 && h / w >= 1) {
    set.size = w;
    set.count = h / w;
    set.rgba.assign(pixels, pixels + size_t(w) * h * 4);
  }
  stbi_image_free(pixels);
  if (set.count == 0) {
    error = path + ": not a column of square tiles";
    return std::nullopt;
  }
  return set;
}

const uint8_t* TileSet::Pixel(int tile, int x, int y) const {
  if (tile < 0 || tile >= count) tile = WhiteTile();
  return &rgba[((size_t(tile) * size + y) * size + x) * 4];
}

}  // namespace desktop
