// The voxel tile set (content/tiles/tiles.png): square tiles stacked in one column, tile i in
// rows i*size.., numbered as the voxel catalogue's `tile` indices are. The last tile is white
// and stands in for faces without a tile.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct TileSet {
  int size = 0;               // pixels along a tile's side
  int count = 0;              // tiles, the white one included
  std::vector<uint8_t> rgba;  // count tiles of size x size pixels, one after the other

  // Reads <folder>/tiles.png. None, with `error` naming the file, when it is missing or is not
  // a column of square tiles.
  static std::optional<TileSet> Load(const std::string& folder, std::string& error);
  int WhiteTile() const { return count - 1; }
  // The RGBA bytes of pixel (x, y) of `tile`; the white tile's for a tile the set lacks.
  const uint8_t* Pixel(int tile, int x, int y) const;
};

}  // namespace desktop
