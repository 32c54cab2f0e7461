// Draws a UiMesh over the framebuffer, in painting order: a draw per run of quads that share a
// program (flat colour, sprite atlas, or the font's distance atlas).
#pragma once

#include <filesystem>
#include <map>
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
  // Uploads the sprite atlas again, after images were added to it.
  void UpdateAtlas(const SpriteAtlas& atlas);
  // Blends the quads over what is drawn; `width` and `height` are the framebuffer's pixels.
  void Draw(const UiMesh& mesh, int width, int height);

 private:
  struct Picture {
    gl::Uint texture = 0;  // 0: the file could not be read
    std::filesystem::file_time_type written;
  };
  void Reserve(size_t quads);
  // The picture's texture, loaded again when the file changed; 0 when it cannot be read.
  gl::Uint PictureTexture(const std::string& file);

  gl::Uint programs_[kPasses] = {};
  gl::Int screenLocs_[kPasses] = {-1, -1, -1};
  gl::Uint vao_ = 0, vbo_ = 0, ibo_ = 0, atlasTex_ = 0, fontTex_ = 0;
  size_t quadCapacity_ = 0;
  std::map<std::string, Picture> pictures_;  // by file; few, and kept for the run
};

}  // namespace desktop
