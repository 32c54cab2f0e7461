// Draws the voxel tile set (content/tiles/tiles.png): 16x16 pixel-art tiles stacked in one
// column, tile i at rows 16i..16i+15, in the order the voxel catalogue's `tile` indices name
// them. Each tile is made from tileable value noise and a few shapes, in full colour: the
// renderer multiplies it by the voxel's tint and light only. The last tile is plain white, for
// faces without a tile. Run: make_tiles <content/tiles folder>.
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 16;

struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};

Rgba Hex(unsigned rgb, float a = 1) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}
Rgba Mix(Rgba a, Rgba b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}
Rgba Scale(Rgba c, float s) {
  return {c.r * s, c.g * s, c.b * s, c.a};
}

// A hash of a lattice point and a seed, in [0, 1).
float Hash(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float((h ^ (h >> 16)) & 0xFFFFFF) / float(0x1000000);
}

// Value noise with `cells` lattice cells across the tile, wrapping at its edges so that tiles
// repeat without a seam.
float Noise(float x, float y, int cells, uint32_t seed) {
  const float s = float(cells) / kSize;
  const float fx = x * s, fy = y * s;
  const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
  const float tx = fx - x0, ty = fy - y0;
  auto at = [&](int i, int j) {
    return Hash(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed);
  };
  auto smooth = [](float t) { return t * t * (3 - 2 * t); };
  const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  const float u = smooth(tx), v = smooth(ty);
  return (a + (b - a) * u) * (1 - v) + (c + (d - c) * u) * v;
}

// Two octaves: blotches and per-pixel grain.
float Grain(int x, int y, uint32_t seed, float fine = 0.5f) {
  return Noise(x + 0.5f, y + 0.5f, 4, seed) * (1 - fine) + Hash(x, y, seed + 7) * fine;
}

using Tile = std::function<Rgba(int x, int y)>;

// A speckled surface: `base` darkened and lightened by noise of the given contrast.
Tile Speckled(unsigned base, float contrast, uint32_t seed, float fine = 0.5f) {
  return [=](int x, int y) {
    return Scale(Hex(base), 1 + contrast * (Grain(x, y, seed, fine) - 0.5f) * 2);
  };
}

Tile GrassTop() {
  return [](int x, int y) {
    float n = Grain(x, y, 11, 0.65f);
    Rgba c = Mix(Hex(0x4E8F2E), Hex(0x7CC24A), n);
    if (Hash(x, y, 12) > 0.9f) c = Hex(0x9AD460);  // a lit blade tip
    return c;
  };
}

Tile Dirt(uint32_t seed = 21) {
  return [=](int x, int y) {
    Rgba c = Mix(Hex(0x6E4526), Hex(0x9A6A3F), Grain(x, y, seed, 0.6f));
    if (Hash(x, y, seed + 1) > 0.93f) c = Hex(0x7F7A72);  // a pebble
    return c;
  };
}

// Dirt with a ragged fringe of grass hanging from the top edge.
Tile GrassSide() {
  Tile dirt = Dirt(22), grass = GrassTop();
  return [=](int x, int y) {
    const int fringe = 3 + int(Hash(x, 0, 31) * 3.0f);
    if (y < fringe) return grass(x, y);
    if (y == fringe && Hash(x, 1, 32) > 0.5f) return Scale(grass(x, y), 0.8f);
    return dirt(x, y);
  };
}

Tile Stone() {
  return [](int x, int y) {
    Rgba c = Mix(Hex(0x6F6F6F), Hex(0x9B9B9B), Grain(x, y, 41, 0.45f));
    if (Noise(x + 0.5f, y + 0.5f, 8, 42) < 0.2f) c = Scale(c, 0.78f);  // cracks and pits
    return c;
  };
}

Tile Sand() {
  return [](int x, int y) {
    Rgba c = Mix(Hex(0xD8C48A), Hex(0xEADBA6), Grain(x, y, 45, 0.7f));
    if (Hash(x, y, 46) > 0.94f) c = Hex(0xC2AC72);
    return c;
  };
}

Tile Water() {
  return [](int x, int y) {
    float wave = std::sin((x + 2.0f * std::sin(y * 0.785f)) * 0.785f) * 0.5f + 0.5f;
    Rgba c = Mix(Hex(0x2F5FC4), Hex(0x4F86E8), wave * 0.6f + Grain(x, y, 51) * 0.4f);
    return c;
  };
}

Tile Bark() {
  return [](int x, int y) {
    float stripe = Noise(x * 3 + 0.5f, y * 0.35f + 0.5f, 4, 61);
    Rgba c = Mix(Hex(0x4A321C), Hex(0x7A5634), stripe);
    if (Hash(x, y, 62) > 0.92f) c = Scale(c, 0.7f);
    return c;
  };
}

Tile Rings() {
  return [](int x, int y) {
    float d = std::hypot(x - 7.5f, y - 7.5f);
    if (d > 7.2f) return Hex(0x5A3E24);  // the bark's rim
    float ring = std::fmod(d + Grain(x, y, 71) * 0.8f, 2.5f) < 1.0f ? 0.82f : 1.0f;
    return Scale(Hex(0xB88D5C), ring);
  };
}

Tile Leaves() {
  return [](int x, int y) {
    float n = Grain(x, y, 81, 0.7f);
    Rgba c = Mix(Hex(0x2B6A24), Hex(0x4FA23E), n);
    if (Hash(x, y, 82) > 0.86f) c = Hex(0x1F4E1A);  // gaps between leaves
    return c;
  };
}

Tile Plank() {
  return [](int x, int y) {
    const int board = y / 4;
    Rgba c = Mix(Hex(0x9C7744), Hex(0xC29C64), Noise(x * 0.3f + 0.5f, y + 0.5f, 8, 91 + board));
    if (y % 4 == 3) c = Hex(0x6E5230);                   // the gap between boards
    if ((x + board * 5) % 16 == 0) c = Scale(c, 0.75f);  // board ends
    return c;
  };
}

Tile Brick() {
  return [](int x, int y) {
    const int row = y / 4, shift = (row % 2) * 4;
    if (y % 4 == 3 || (x + shift) % 8 == 7)
      return Scale(Hex(0xC8C0B0), 0.85f + 0.1f * Hash(x, y, 101));
    return Scale(Hex(0xA5503F), 0.85f + 0.3f * Grain(x, y, 102 + row));
  };
}

// Mostly clear with a frame and a streak of shine; the voxel's colour sets how clear.
Tile Glass() {
  return [](int x, int y) {
    if (x == 0 || y == 0 || x == kSize - 1 || y == kSize - 1) return Hex(0xE8F6FF, 1.0f);
    if (x - y == 3 || x - y == 5) return Hex(0xFFFFFF, 0.8f);
    return Hex(0xDDF2FF, 0.45f);
  };
}

Tile WhiteWall() {
  return [](int x, int y) {
    Rgba c = Scale(Hex(0xF2F2F2), 0.96f + 0.05f * Grain(x, y, 121, 0.3f));
    if (x == 0 || y == 0) c = Scale(c, 0.9f);  // a faint edge, so blocks stay countable
    return c;
  };
}

Tile Cobblestone() {
  return [](int x, int y) {
    // Stones are the cells of a jittered grid; the gaps are where two cells are near equal.
    float best = 1e9f, second = 1e9f;
    int id = 0;
    for (int j = -1; j <= 4; ++j)
      for (int i = -1; i <= 4; ++i) {
        const int ci = (i + 4) % 4, cj = (j + 4) % 4;
        float px = i * 4 + 1 + Hash(ci, cj, 131) * 2, py = j * 4 + 1 + Hash(ci, cj, 132) * 2;
        float d = std::hypot(x + 0.5f - px, y + 0.5f - py);
        if (d < best) {
          second = best;
          best = d;
          id = cj * 4 + ci;
        } else if (d < second) {
          second = d;
        }
      }
    if (second - best < 0.9f) return Hex(0x4A4A4A);
    return Scale(Hex(0x808080), 0.8f + 0.35f * Hash(id, 0, 133) + 0.1f * Hash(x, y, 134));
  };
}

Tile Gravel() {
  return [](int x, int y) {
    float n = Hash(x / 2, y / 2, 141);
    Rgba c = n < 0.33f ? Hex(0x6E6862) : n < 0.66f ? Hex(0x8E8780) : Hex(0xA59D94);
    return Scale(c, 0.92f + 0.12f * Hash(x, y, 142));
  };
}

Tile Snow() {
  return [](int x, int y) {
    Rgba c = Mix(Hex(0xE6EEF8), Hex(0xFFFFFF), Grain(x, y, 151, 0.4f));
    if (Hash(x, y, 152) > 0.95f) c = Hex(0xCFDDF0);
    return c;
  };
}

Tile Ice() {
  return [](int x, int y) {
    Rgba c = Mix(Hex(0x9CC8F2), Hex(0xC4E2FF), Noise(x + 0.5f, y + 0.5f, 4, 161));
    if (std::abs((x * 2 + y) % 11 - 5) == 0 && Hash(x, y, 162) > 0.3f) c = Hex(0xEAF6FF);
    return c;
  };
}

Tile Lamp() {
  return [](int x, int y) {
    if (x < 2 || y < 2 || x > 13 || y > 13) return Hex(0x8A6A3A);  // the frame
    float glow = 1 - std::hypot(x - 7.5f, y - 7.5f) / 8;
    return Mix(Hex(0xF0C860), Hex(0xFFF6D0), std::clamp(glow, 0.0f, 1.0f));
  };
}

Tile Clay() {
  return Speckled(0xA9A3B8, 0.08f, 181, 0.3f);
}

// Pale polished stone with grey veins: the veins run corner to corner with a whole number of
// waves across the tile, bent by tileable noise, so the tile repeats without a seam.
Tile Marble() {
  return [](int x, int y) {
    const float bend = Noise(x + 0.5f, y + 0.5f, 4, 191) * 2.5f;
    const float vein = std::abs(std::sin((x + y) * 3.14159265f / kSize + bend));
    Rgba c = Mix(Hex(0xE6E3DC), Hex(0xF8F6F1), Grain(x, y, 192, 0.3f));
    if (vein < 0.3f) c = Mix(Hex(0xA8A49C), c, vein / 0.3f);
    return c;
  };
}

// A stick with a flame on a clear ground, for the torch's icon and flat uses.
Tile Torch() {
  return [](int x, int y) {
    if (x >= 7 && x <= 8 && y >= 6) return Scale(Hex(0x7A5634), x == 7 ? 1.0f : 0.8f);
    float d = std::hypot(x - 7.5f, (y - 4.0f) * 0.8f);
    if (d < 3.2f) return Mix(Hex(0xFFF4B0), Hex(0xFF9A20), std::clamp(d / 3.2f, 0.0f, 1.0f));
    return Rgba{0, 0, 0, 0};
  };
}

Tile White() {
  return [](int, int) { return Rgba{1, 1, 1, 1}; };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_tiles <content/tiles folder>\n");
    return 2;
  }
  // The order is the catalogue's tile numbering.
  const std::vector<Tile> tiles = {GrassTop(),  GrassSide(),   Dirt(),   Stone(), Sand(),  Water(),
                                   Bark(),      Rings(),       Leaves(), Plank(), Brick(), Glass(),
                                   WhiteWall(), Cobblestone(), Gravel(), Snow(),  Ice(),   Lamp(),
                                   Clay(),      Torch(),       Marble(), White()};
  const int h = kSize * int(tiles.size());
  std::vector<uint8_t> rgba(size_t(kSize) * h * 4);
  auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  for (size_t t = 0; t < tiles.size(); ++t)
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const Rgba c = tiles[t](x, y);
        uint8_t* p = &rgba[((t * kSize + y) * kSize + x) * 4];
        p[0] = byte(c.r);
        p[1] = byte(c.g);
        p[2] = byte(c.b);
        p[3] = byte(c.a);
      }
  const std::string out = std::string(argv[1]) + "/tiles.png";
  if (!stbi_write_png(out.c_str(), kSize, h, 4, rgba.data(), kSize * 4)) {
    std::fprintf(stderr, "cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("wrote %s: %zu tiles\n", out.c_str(), tiles.size());
  return 0;
}
