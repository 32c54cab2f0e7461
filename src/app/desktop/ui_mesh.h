// The UI of one frame as a list of textured quads, ready for one draw call. Keeps its storage
// between frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace desktop {

enum class QuadKind : uint8_t {
  Image = 0,    // sampled from the sprite atlas
  Text = 1,     // sampled from the font's distance atlas
  Shadow = 2,   // the same, with a soft edge: the drop shadow under light text
  Plain = 3,    // the vertex colours alone: flat parts of sprites need no texture
  Picture = 4,  // sampled from a picture file of the mesh's list (its slot in pad0)
};

struct UiVertex {
  float x, y;  // framebuffer pixels, origin top-left
  float u, v;
  uint8_t r, g, b, a;
  uint8_t kind, pad0, pad1, pad2;
};
static_assert(sizeof(UiVertex) == 24);

struct RGBA8 {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  static RGBA8 From(const engine::Color& c);
};

class UiMesh {
 public:
  void Clear() {
    vertices_.clear();
    pictures_.clear();
  }
  // An axis-aligned quad from (x0, y0) to (x1, y1) with texture coordinates to match.
  void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
            RGBA8 colour, QuadKind kind);
  // A quad showing the whole picture in `file` (a PNG), tinted by `colour`.
  void Picture(float x0, float y0, float x1, float y1, const std::string& file, RGBA8 colour);
  // A flat quad whose colour runs from `top` to `bottom`.
  void Gradient(float x0, float y0, float x1, float y1, RGBA8 top, RGBA8 bottom);

  const std::vector<UiVertex>& Vertices() const { return vertices_; }  // four per quad
  size_t QuadCount() const { return vertices_.size() / 4; }
  const std::vector<std::string>& Pictures() const { return pictures_; }  // by slot

 private:
  std::vector<UiVertex> vertices_;
  std::vector<std::string> pictures_;
};

}  // namespace desktop
