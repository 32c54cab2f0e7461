// Draws a UiMesh over the framebuffer, in painting order: a draw per run of quads that share a
// program (flat colour, sprite atlas, or the font's distance atlas). Over a still picture it
// paints no pixel twice where the quads are opaque.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "app/desktop/font.h"
#include "app/desktop/gl_api.h"
#include "app/desktop/gl_program.h"
#include "app/desktop/render_target.h"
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
  void Draw(const UiMesh& mesh, int width, int height) {
    Draw(mesh, 0, mesh.QuadCount(), width, height);
  }
  // The same for the quads [first, end) alone.
  void Draw(const UiMesh& mesh, size_t first, size_t end, int width, int height);
  // The quads from `first` on over `picture` (an opaque texture the size of the framebuffer,
  // shown by `shower`): the opaque flat quads first, nearest first, writing depth; the picture
  // where none of them lies; the rest blended in painting order where no opaque quad painted
  // later covers it. Uses and clears the framebuffer's depth.
  void DrawOver(const UiMesh& mesh, size_t first, int width, int height, const TextureQuad& shower,
                gl::Uint picture);
  // Changes whenever the sprite atlas is uploaded again.
  uint64_t AtlasVersion() const { return atlasVersion_; }

  // Whether the quad at `index` covers what is under it wholly: flat and without alpha.
  static bool Opaque(const UiMesh& mesh, size_t index);

 private:
  struct Picture {
    gl::Uint texture = 0;  // 0: the file could not be read
    std::filesystem::file_time_type written;
  };
  void Reserve(size_t quads);
  // Uploads the mesh and sets the programs up for a framebuffer of `width` x `height`.
  void Begin(const UiMesh& mesh, int width, int height);
  // The quads [first, end) in painting order, the opaque ones left out when `skipOpaque`.
  void DrawRuns(const UiMesh& mesh, size_t first, size_t end, bool skipOpaque);
  void End();
  // The picture's texture, loaded again when the file changed; 0 when it cannot be read.
  gl::Uint PictureTexture(const std::string& file);

  gl::Uint programs_[kPasses] = {};
  gl::Int screenLocs_[kPasses] = {-1, -1, -1}, depthLocs_[kPasses] = {-1, -1, -1};
  gl::Uint vao_ = 0, vbo_ = 0, ibo_ = 0, atlasTex_ = 0, fontTex_ = 0;
  size_t quadCapacity_ = 0;  // the index buffer holds them forwards, then backwards
  uint64_t atlasVersion_ = 0;
  std::map<std::string, Picture> pictures_;  // by file; few, and kept for the run
};

}  // namespace desktop
