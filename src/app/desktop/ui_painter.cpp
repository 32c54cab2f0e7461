#include "app/desktop/ui_painter.h"

#include <algorithm>
#include <cmath>

namespace desktop {
namespace {

// A flat part's texel colour under the sprite's tint, as the texture would have shown it.
RGBA8 Tinted(RGBA8 colour, const uint8_t texel[4]) {
  auto mul = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); };
  return {mul(colour.r, texel[0]), mul(colour.g, texel[1]), mul(colour.b, texel[2]),
          mul(colour.a, texel[3])};
}

}  // namespace

void UiPainter::Sprite(const desktop::Sprite& sp, float x0, float y0, float x1, float y1,
                       RGBA8 colour) {
  // Whole pixels keep edges crisp under linear filtering.
  x0 = std::round(x0), y0 = std::round(y0), x1 = std::round(x1), y1 = std::round(y1);
  if (x1 <= x0 || y1 <= y0 || colour.a == 0) return;
  if (sp.ownColours) colour = {255, 255, 255, colour.a};
  if (!sp.Sliced()) {
    if (sp.flatMiddle) {
      out_->Gradient(x0, y0, x1, y1, Tinted(colour, sp.top), Tinted(colour, sp.bottom));
    } else {
      out_->Quad(x0, y0, x1, y1, sp.u0, sp.v0, sp.u1, sp.v1, colour, QuadKind::Image);
    }
    return;
  }
  // Insets keep their size on screen (the UI scale only), shrinking where the rect is too
  // small for both: a bar whose fill grows from zero stays rounded at both ends.
  float k = scale_ / sp.density;
  float l = sp.border[0] * k, t = sp.border[1] * k, r = sp.border[2] * k, b = sp.border[3] * k;
  if (float fit = (x1 - x0) / (l + r); l + r > 0 && fit < 1) l *= fit, r *= fit;
  if (float fit = (y1 - y0) / (t + b); t + b > 0 && fit < 1) t *= fit, b *= fit;
  const float du = (sp.u1 - sp.u0) / sp.width, dv = (sp.v1 - sp.v0) / sp.height;
  const float xs[4] = {x0, x0 + l, x1 - r, x1}, ys[4] = {y0, y0 + t, y1 - b, y1};
  const float us[4] = {sp.u0, sp.u0 + sp.border[0] * du, sp.u1 - sp.border[2] * du, sp.u1};
  const float vs[4] = {sp.v0, sp.v0 + sp.border[1] * dv, sp.v1 - sp.border[3] * dv, sp.v1};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
      if (row == 1 && col == 1 && sp.flatMiddle) {
        out_->Gradient(xs[1], ys[1], xs[2], ys[2], Tinted(colour, sp.top),
                       Tinted(colour, sp.bottom));
        continue;
      }
      out_->Quad(xs[col], ys[row], xs[col + 1], ys[row + 1], us[col], vs[row], us[col + 1],
                 vs[row + 1], colour, QuadKind::Image);
    }
}

void UiPainter::Text(std::string_view text, const TextStyle& style, const engine::ScreenRect& rect,
                     RGBA8 colour) {
  if (text.empty() || colour.a == 0 || style.pixelSize < 1) return;
  layout_.Build(font_, text, style, rect, quads_);
  RGBA8 iconColour{255, 255, 255, colour.a};  // icons keep their own colours
  if (0.3f * colour.r + 0.59f * colour.g + 0.11f * colour.b > 0.6f * 255) {
    // A dark halo all round and a drop shadow: light text reads over a white wall as well
    // as over the sky.
    const float d = std::max(1.0f, style.pixelSize * 0.05f);
    const RGBA8 halo{0, 0, 0, static_cast<uint8_t>(colour.a * 0.7f)};
    const RGBA8 shade{0, 0, 0, static_cast<uint8_t>(colour.a * 0.5f)};
    for (const TextQuad& q : quads_)
      if (q.icon < 0) {
        out_->Quad(q.x0 + d, q.y0 + d, q.x1 + d, q.y1 + d, q.u0, q.v0, q.u1, q.v1, shade,
                   QuadKind::Shadow);
        out_->Quad(q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1, q.v1, halo, QuadKind::Shadow);
      }
  }
  for (const TextQuad& q : quads_) {
    if (q.icon < 0) {
      out_->Quad(q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1, q.v1, colour, QuadKind::Text);
    } else if (const desktop::Sprite* icon = atlas_.Inline(q.icon)) {
      out_->Quad(q.x0, q.y0, q.x1, q.y1, icon->u0, icon->v0, icon->u1, icon->v1, iconColour,
                 QuadKind::Image);
    }
  }
}

}  // namespace desktop
