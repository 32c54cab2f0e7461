/*
 * Appends quads as four vertices each, clockwise from the top left, the order the drawer's index
 * pattern relies on, and lists the picture files they show.
 */
#include "app/desktop/ui_mesh.h"

#include <algorithm>
#include <cmath>

namespace desktop {

RGBA8 RGBA8::From(const engine::Color& c) {
  // Clamping first makes out-of-range colours saturate instead of wrapping in the byte: 1.5 gives
  // 255, and 0.5 rounds from 127.5 to 128.
  auto byte = [](float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

void UiMesh::Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                  RGBA8 c, QuadKind kind) {
  auto k = static_cast<uint8_t>(kind);
  vertices_.push_back({x0, y0, u0, v0, c.r, c.g, c.b, c.a, k, 0, 0, 0});
  vertices_.push_back({x1, y0, u1, v0, c.r, c.g, c.b, c.a, k, 0, 0, 0});
  vertices_.push_back({x1, y1, u1, v1, c.r, c.g, c.b, c.a, k, 0, 0, 0});
  vertices_.push_back({x0, y1, u0, v1, c.r, c.g, c.b, c.a, k, 0, 0, 0});
}

void UiMesh::Gradient(float x0, float y0, float x1, float y1, RGBA8 t, RGBA8 b) {
  auto k = static_cast<uint8_t>(QuadKind::Plain);
  vertices_.push_back({x0, y0, 0, 0, t.r, t.g, t.b, t.a, k, 0, 0, 0});
  vertices_.push_back({x1, y0, 0, 0, t.r, t.g, t.b, t.a, k, 0, 0, 0});
  vertices_.push_back({x1, y1, 0, 0, b.r, b.g, b.b, b.a, k, 0, 0, 0});
  vertices_.push_back({x0, y1, 0, 0, b.r, b.g, b.b, b.a, k, 0, 0, 0});
}

void UiMesh::Picture(float x0, float y0, float x1, float y1, const std::string& file,
                     RGBA8 colour) {
  // A file used twice in a frame shares one slot, so its neighbouring quads can go in one draw.
  size_t slot = 0;
  while (slot < pictures_.size() && pictures_[slot] != file)
    ++slot;
  if (slot == pictures_.size()) {
    if (slot > 255) return;  // a slot is one byte; no screen shows that many pictures
    pictures_.push_back(file);
  }
  Quad(x0, y0, x1, y1, 0, 0, 1, 1, colour, QuadKind::Picture);
  // Quad writes 0 to pad0, so the slot is set afterwards on the four vertices it just added.
  for (size_t i = vertices_.size() - 4; i < vertices_.size(); ++i)
    vertices_[i].pad0 = static_cast<uint8_t>(slot);
}

}  // namespace desktop
