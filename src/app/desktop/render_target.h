// Pictures drawn away from the screen and shown on it later: an offscreen framebuffer whose
// colour is a texture (the world at a lower render scale, the still world under a popup), and
// the one full-screen draw that shows such a texture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/desktop/gl_api.h"
#include "app/desktop/gl_program.h"

namespace desktop {

// A framebuffer's pixels from (x0, y0) up to but not including (x1, y1), the origin top left.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  void Add(const PixelRect& r);  // grows to hold `r` too
  // The same area in a framebuffer `sx`, `sy` times the size, whole pixels that hold it all.
  PixelRect Scaled(float sx, float sy) const;
};

// Limits drawing to `area` of a framebuffer `height` pixels high (the scissor test), or lifts
// the limit (null).
void LimitDrawing(const PixelRect* area, int height);

class RenderTarget {
 public:
  RenderTarget() = default;
  ~RenderTarget() { Release(); }
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // Makes (or keeps) a colour texture of `width` x `height` pixels with a depth buffer;
  // `smooth` filters it linearly where it is shown larger. False when the driver refuses it.
  bool Resize(int width, int height, bool smooth);
  // Draws into it from now on, its whole area the viewport.
  void Bind() const;
  void Release();  // gives its memory back; Resize makes it again

  gl::Uint Texture() const { return colour_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  gl::Uint framebuffer_ = 0, colour_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
  bool smooth_ = false;
};

// Draws into the window's own framebuffer again, `width` x `height` pixels.
void BindScreen(int width, int height);

// Shows a texture over the whole viewport, opaque.
class TextureQuad {
 public:
  TextureQuad() = default;
  ~TextureQuad();
  TextureQuad(const TextureQuad&) = delete;
  TextureQuad& operator=(const TextureQuad&) = delete;

  bool Init(GlslDialect dialect, std::string& error);  // false with `error` on failure
  // At `depth` (0 near, 1 far), for a caller whose depth test keeps what is drawn in front;
  // the depth test itself is the caller's to set.
  void Draw(gl::Uint texture, float depth = 0) const;

 private:
  gl::Uint program_ = 0, vao_ = 0;
  gl::Int depthLoc_ = -1;
};

// Adds `bytes` at `data` to the running hash `h` (a 64-bit mix, not for security): frame keys
// that tell whether a picture would come out the same.
uint64_t HashBytes(uint64_t h, const void* data, size_t bytes);
template <typename T>
uint64_t HashValue(uint64_t h, const T& value) {
  return HashBytes(h, &value, sizeof value);
}

}  // namespace desktop
