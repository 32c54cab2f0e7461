// Draws a UiMesh over the framebuffer, in painting order: a draw per run of quads that share a
// program (flat colour, sprite atlas, or the font's distance atlas).
#pragma once

#include <string>

#include "app/desktop/font.h"
#include "app/desktop/gl_api.h"
#include "app/desktop/gl_program.h"
#include "app/desktop/sprite_atlas.h"
#include "app/desktop/ui_mesh.h"

namespace desktop {

class UiDrawer {
 public:
  UiDrawer() = default;
  ~UiDrawer();
  UiDrawer(const UiDrawer&) = delete;
  UiDrawer& operator=(const UiDrawer&) = delete;

  enum class Pass { Plain, Image, Text };
  static constexpr int kPasses = 3;

  // Uploads the two atlases and builds the programs; false with `error` on failure.
  bool Init(const SpriteAtlas& atlas, const Font& font, GlslDialect dialect, std::string& error);
  // Blends the quads over what is drawn; `width` and `height` are the framebuffer's pixels.
  void Draw(const UiMesh& mesh, int width, int height);

 private:
  void Reserve(size_t quads);

  gl::Uint programs_[kPasses] = {};
  gl::Int screenLocs_[kPasses] = {-1, -1, -1};
  gl::Uint vao_ = 0, vbo_ = 0, ibo_ = 0, atlasTex_ = 0, fontTex_ = 0;
  size_t quadCapacity_ = 0;
};

}  // namespace desktop
