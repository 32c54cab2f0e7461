// Sprites and text as the quads of a UiMesh, in framebuffer pixels: the UI builder paints the
// runtime's UI with it, and the front end its own overlays (ads, toast, console line, debug
// text). Keeps its scratch space, so painting the same things again allocates nothing.
#pragma once

#include <string_view>
#include <vector>

#include "app/desktop/font.h"
#include "app/desktop/sprite_atlas.h"
#include "app/desktop/text_layout.h"
#include "app/desktop/ui_mesh.h"
#include "platform/engine/ui/rect_layout.h"

namespace desktop {

class UiPainter {
 public:
  UiPainter(const SpriteAtlas& atlas, const Font& font) : atlas_(atlas), font_(font) {}

  // Paints into `out` from now on; `scale` is the pixels per layout unit, which the insets of
  // sliced sprites follow.
  void Begin(UiMesh& out, float scale) {
    out_ = &out;
    scale_ = scale;
  }
  // The sprite stretched over the rect (whole pixels), nine-sliced when it has insets.
  void Sprite(const desktop::Sprite& sprite, float x0, float y0, float x1, float y1, RGBA8 colour);
  // Light text gets a dark halo and a soft drop shadow, so it reads over any background.
  void Text(std::string_view text, const TextStyle& style, const engine::ScreenRect& rect,
            RGBA8 colour);

  const SpriteAtlas& Atlas() const { return atlas_; }
  const Font& GetFont() const { return font_; }

 private:
  const SpriteAtlas& atlas_;
  const Font& font_;
  TextLayout layout_;
  std::vector<TextQuad> quads_;
  UiMesh* out_ = nullptr;
  float scale_ = 1;
};

}  // namespace desktop
