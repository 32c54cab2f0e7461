/*
 * Turns one font file into a texture of signed distances plus tables of metrics, all in units of
 * the em so that text of one size or another only needs scaling. Load rasterises the wanted code
 * points, packs them into a square, copies them in and keeps each glyph's quad, advance and
 * kerning. Text drawing then decodes UTF-8 with NextCodepoint and looks the code points up with
 * Find and Kerning, which only read those tables. Latin-1 is indexed directly, while the other
 * characters sit in a sorted list searched by halving.
 */
#include "app/desktop/font.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace desktop {
namespace {

constexpr float kBasePixels = 40;  // em size the distances are computed at
constexpr int kPadding = 6;        // distance range around each glyph, pixels
// The shipped font holds these and Latin-1 only: tools/subset_font.sh lists them too.
constexpr char32_t kExtra[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D,
                               0x2022, 0x2026, 0x20AC, 0x2122, 0x2190, 0x2191,
                               0x2192, 0x2193, 0x2713, 0x2715, 0x2605, 0xFFFD};

// The sdf bitmap belongs to stb_truetype's allocator, so Load must hand it to stbtt_FreeSDF on
// each way out once rasters exist.
struct Raster {
  char32_t codepoint;
  unsigned char* sdf = nullptr;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  float advance = 0;
};

}  // namespace

// The caller must keep i below size, since the lead byte is read unchecked. Every path moves i
// forward by at least one, so a decoding loop ends.
char32_t NextCodepoint(const char* text, size_t size, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b = byte(i);
  if (b < 0x80) {
    ++i;
    return b;
  }
  // The lead byte's high bits tell how many continuation bytes follow; -1 marks a stray
  // continuation byte or an invalid lead. A sequence cut off by the end of the text counts as
  // malformed too.
  int extra = (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
  if (extra < 0 || i + extra >= size) {
    ++i;
    return 0xFFFD;
  }
  // The mask keeps the lead byte's payload bits. For E2 82 AC, extra is 2 and the mask 0x0F, so cp
  // goes 0x2, 0x82, 0x20AC, the euro sign.
  char32_t cp = b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so a good character right after a broken sequence is still
      // decoded.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  i += extra + 1;
  return cp;
}

std::vector<char32_t> RasterisedCodepoints() {
  std::vector<char32_t> wanted;
  for (char32_t c = 32; c < 256; ++c)
    if (c < 127 || c >= 160) wanted.push_back(c);
  wanted.insert(wanted.end(), std::begin(kExtra), std::end(kExtra));
  return wanted;
}

std::optional<Font> Font::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the font " + path;
    return std::nullopt;
  }
  // stbtt_fontinfo points into these bytes rather than copying them, so they must live until the
  // kerning is read at the end.
  std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (file.empty() ||
      !stbtt_InitFont(&info, file.data(), stbtt_GetFontOffsetForIndex(file.data(), 0))) {
    error = "not a TrueType font: " + path;
    return std::nullopt;
  }
  Font font;
  // A metric in font units times scale is in pixels at the base size, and dividing by kBasePixels
  // gives ems. With 2048 units to the em, an advance of 1024 becomes 20 pixels, then 0.5.
  float scale = stbtt_ScaleForMappingEmToPixels(&info, kBasePixels);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  font.ascent_ = ascent * scale / kBasePixels;
  font.descent_ = descent * scale / kBasePixels;
  font.lineGap_ = gap * scale / kBasePixels;

  std::vector<Raster> rasters;
  for (char32_t c : RasterisedCodepoints()) {
    if (!stbtt_FindGlyphIndex(&info, static_cast<int>(c))) continue;
    Raster r{c};
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&info, static_cast<int>(c), &adv, &lsb);
    r.advance = adv * scale / kBasePixels;
    // The outline's edge is stored as 128, about 0.5 of a byte, and each pixel of distance changes
    // it by 128/6: three pixels inside gives 192, six outside gives 0. A glyph without an outline,
    // such as the space, comes back null with w and h still 0.
    r.sdf = stbtt_GetCodepointSDF(&info, scale, static_cast<int>(c), kPadding, 128,
                                  128.0f / kPadding, &r.w, &r.h, &r.xoff, &r.yoff);
    rasters.push_back(r);
  }

  // Pack into the smallest square that holds every glyph.
  std::vector<stbrp_rect> rects(rasters.size());
  // The extra texel each way keeps neighbouring glyphs apart. Packing leaves the array in its
  // order, so rects[i] still belongs to rasters[i] below.
  for (size_t i = 0; i < rasters.size(); ++i)
    rects[i] = {static_cast<int>(i), rasters[i].w + 1, rasters[i].h + 1, 0, 0, 0};
  int size = 256;
  for (;; size *= 2) {
    std::vector<stbrp_node> nodes(static_cast<size_t>(size));
    stbrp_context ctx;
    stbrp_init_target(&ctx, size, size, nodes.data(), size);
    if (stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size()))) break;
    if (size >= 4096) {
      for (Raster& r : rasters)
        stbtt_FreeSDF(r.sdf, nullptr);
      error = "the glyphs of " + path + " do not fit a 4096 texture";
      return std::nullopt;
    }
  }
  font.atlasSize_ = size;
  font.atlas_.assign(size_t(size) * size, 0);
  font.latin_.assign(256, Glyph{});
  for (size_t i = 0; i < rasters.size(); ++i) {
    const Raster& r = rasters[i];
    const stbrp_rect& pr = rects[i];
    for (int y = 0; y < r.h; ++y)
      std::copy_n(r.sdf + size_t(y) * r.w, r.w, &font.atlas_[size_t(pr.y + y) * size + pr.x]);
    Glyph g;
    g.advance = r.advance;
    g.visible = r.sdf != nullptr;
    if (g.visible) {
      g.u0 = float(pr.x) / size;
      g.v0 = float(pr.y) / size;
      g.u1 = float(pr.x + r.w) / size;
      g.v1 = float(pr.y + r.h) / size;
      g.x0 = r.xoff / kBasePixels;
      g.y0 = r.yoff / kBasePixels;
      g.x1 = (r.xoff + r.w) / kBasePixels;
      g.y1 = (r.yoff + r.h) / kBasePixels;
    }
    if (r.codepoint < 256) {
      font.latin_[r.codepoint] = g;
    } else {
      font.extra_.emplace_back(r.codepoint, g);
    }
    stbtt_FreeSDF(r.sdf, nullptr);
  }
  // Find and Has search this list by halving, and kExtra is not in order itself: 0x2605 follows
  // 0x2715.
  std::sort(font.extra_.begin(), font.extra_.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });

  // One row of 95 for each left character: the pair A, V is at 33 * 95 + 54 = 3189. Kerning must
  // use the same formula.
  const size_t n = kLastKerned - kFirstKerned + 1;
  font.kerning_.assign(n * n, 0);
  for (char32_t a = kFirstKerned; a <= kLastKerned; ++a)
    for (char32_t b = kFirstKerned; b <= kLastKerned; ++b)
      font.kerning_[(a - kFirstKerned) * n + (b - kFirstKerned)] =
          stbtt_GetCodepointKernAdvance(&info, static_cast<int>(a), static_cast<int>(b)) * scale /
          kBasePixels;
  return font;
}

// An advance of zero marks a Latin-1 slot that Load left empty, such as a control character's.
const Glyph& Font::Find(char32_t codepoint) const {
  if (codepoint < 256) return latin_[codepoint].advance > 0 ? latin_[codepoint] : latin_['?'];
  auto it = std::lower_bound(extra_.begin(), extra_.end(), codepoint,
                             [](const auto& e, char32_t c) { return e.first < c; });
  if (it != extra_.end() && it->first == codepoint) return it->second;
  return latin_['?'];
}

bool Font::Has(char32_t codepoint) const {
  if (codepoint < 256) return latin_[codepoint].advance > 0;
  auto it = std::lower_bound(extra_.begin(), extra_.end(), codepoint,
                             [](const auto& e, char32_t c) { return e.first < c; });
  return it != extra_.end() && it->first == codepoint;
}

float Font::Kerning(char32_t left, char32_t right) const {
  if (left < kFirstKerned || left > kLastKerned || right < kFirstKerned || right > kLastKerned)
    return 0;
  const size_t n = kLastKerned - kFirstKerned + 1;
  return kerning_[(left - kFirstKerned) * n + (right - kFirstKerned)];
}

}  // namespace desktop
