// Lays a label's text out in its rect: words wrap at the rect's width (centred text into lines
// of even length), lines are aligned left, centred or right and the block is centred vertically;
// rich text turns "<sprite=N>" into an inline icon. Keeps its scratch space, so laying out the same
// labels again allocates nothing.
#pragma once

#include <string_view>
#include <vector>

#include "app/desktop/font.h"
#include "platform/engine/ui/rect_layout.h"

namespace desktop {

struct TextQuad {
  float x0, y0, x1, y1;  // screen pixels
  float u0, v0, u1, v1;  // font atlas coordinates (unused for icons)
  int icon;              // -1 for a glyph, else the N of "<sprite=N>"
};

struct TextStyle {
  float pixelSize = 24;  // em size on screen
  int alignment = 1;     // 0 left, 1 centre, 2 right
  bool richText = true;
};

class TextLayout {
 public:
  // Replaces `out` with the quads of `text` placed in `rect`.
  void Build(const Font& font, std::string_view text, const TextStyle& style,
             const engine::ScreenRect& rect, std::vector<TextQuad>& out);

  // Where the last Build put its lines: their advances across, ascent to descent down.
  const engine::ScreenRect& Bounds() const { return bounds_; }

  static constexpr float kIconEm = 1.15f;  // an inline icon's height and width, em

 private:
  struct Item {
    char32_t codepoint;  // 0 for an icon
    int icon;
    float advance;  // pixels, kerning with the next item included
  };
  struct Line {
    size_t begin, end;
    float width;
  };
  void Decode(const Font& font, std::string_view text, const TextStyle& style);
  void Wrap(float maxWidth);

  std::vector<Item> items_;
  std::vector<Line> lines_;
  engine::ScreenRect bounds_;
};

}  // namespace desktop
