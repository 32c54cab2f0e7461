/*
 * Turns a string into positioned glyph and icon quads in three stages. Decode makes a flat list of
 * items with pixel advances, Wrap cuts that list into lines of index ranges, and Build runs both
 * and then places each line in the rect. Wrap reads only items_ and replaces lines_, so Build can
 * call it repeatedly at different widths after a single Decode.
 */
#include "app/desktop/text_layout.h"

#include <algorithm>

namespace desktop {
namespace {

constexpr size_t kNone = static_cast<size_t>(-1);
constexpr float kIconGapEm = 0.08f;

// "<sprite=N>" at the start of `s`: N and the tag's length, or -1.
int SpriteTag(std::string_view s, size_t& length) {
  // At most six digits are read, so n cannot overflow. A seventh digit fails the '>' test, and the
  // tag is then laid out as ordinary text.
  constexpr std::string_view kOpen = "<sprite=";
  if (s.substr(0, kOpen.size()) != kOpen) return -1;
  size_t i = kOpen.size();
  int n = 0, digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && digits < 6) {
    n = n * 10 + (s[i] - '0');
    ++i;
    ++digits;
  }
  if (digits == 0 || i >= s.size() || s[i] != '>') return -1;
  length = i + 1;
  return n;
}

}  // namespace

void TextLayout::Decode(const Font& font, std::string_view text, const TextStyle& style) {
  items_.clear();
  const float s = style.pixelSize;
  for (size_t i = 0; i < text.size();) {
    size_t tagLength = 0;
    int icon = style.richText && text[i] == '<' ? SpriteTag(text.substr(i), tagLength) : -1;
    if (icon >= 0) {
      // The gap is counted on both sides: at 24 pixels an icon advances (1.15 + 0.16) * 24 =
      // 31.44.
      items_.push_back({0, icon, (kIconEm + 2 * kIconGapEm) * s});
      i += tagLength;
      continue;
    }
    char32_t cp = NextCodepoint(text.data(), text.size(), i);
    if (cp == '\r') continue;
    // Kerning belongs to the pair, so it is added to the earlier item once the next codepoint is
    // known. Icons have codepoint 0 and take none.
    if (!items_.empty() && items_.back().codepoint) {
      items_.back().advance += font.Kerning(items_.back().codepoint, cp) * s;
    }
    items_.push_back({cp, -1, cp == '\n' ? 0 : font.Find(cp).advance * s});
  }
}

void TextLayout::Wrap(float maxWidth) {
  lines_.clear();
  // Trailing spaces are left out of a line's width, or they would push centred and right-aligned
  // text to the left.
  auto width = [&](size_t b, size_t e) {
    while (e > b && items_[e - 1].codepoint == ' ')
      --e;
    float w = 0;
    for (size_t k = b; k < e; ++k)
      w += items_[k].advance;
    return w;
  };
  size_t begin = 0, lastSpace = kNone;
  float x = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& it = items_[i];
    if (it.codepoint == '\n') {
      lines_.push_back({begin, i, width(begin, i)});
      begin = i + 1;
      x = 0;
      lastSpace = kNone;
      continue;
    }
    if (it.codepoint == ' ') {
      lastSpace = i;
    } else if (x + it.advance > maxWidth && lastSpace != kNone) {
      // The space at the break belongs to neither line. With advances of 10 and maxWidth 50, "aaa
      // bbb" overflows at the second b: the line {0, 3, 30} is stored, begin becomes 4 and x
      // restarts at 10 for the b already passed. A word with no space before it on its line runs
      // over the width instead.
      lines_.push_back({begin, lastSpace, width(begin, lastSpace)});
      begin = lastSpace + 1;
      x = 0;
      for (size_t k = begin; k < i; ++k)
        x += items_[k].advance;
      lastSpace = kNone;
    }
    x += it.advance;
  }
  lines_.push_back({begin, items_.size(), width(begin, items_.size())});
}

void TextLayout::Build(const Font& font, std::string_view text, const TextStyle& style,
                       const engine::ScreenRect& rect, std::vector<TextQuad>& out) {
  out.clear();
  bounds_ = {rect.x, rect.y, 0, 0};
  if (text.empty() || style.pixelSize <= 0) return;
  Decode(font, text, style);
  Wrap(rect.w + 0.5f);  // half a pixel of slack, so text that just fits is not wrapped
  if (style.alignment == 1 && lines_.size() > 1) {
    // Centred text wraps into lines of even length: the narrowest width that needs no more
    // lines, so no word is left alone on a line under full ones.
    const size_t count = lines_.size();
    // hi is at all times a width that gives no more than count lines. Ten halvings narrow a 400
    // pixel rect to about 0.4 pixels.
    float lo = 0, hi = rect.w + 0.5f;
    for (int step = 0; step < 10; ++step) {
      const float mid = (lo + hi) / 2;
      Wrap(mid);
      (lines_.size() > count ? lo : hi) = mid;
    }
    // The last width tried may have been one that was too narrow, so lines_ is rebuilt from hi.
    Wrap(hi);
  }
  const float s = style.pixelSize;
  const float lineHeight = (font.Ascent() - font.Descent() + font.LineGap()) * s;
  // No gap follows the last line. With ascent 1, descent -0.25, gap 0.1 and 20 pixels, two lines
  // take 2 * 27 - 2 = 52.
  const float blockHeight = lines_.size() * lineHeight - font.LineGap() * s;
  const float top = rect.y + (rect.h - blockHeight) / 2;
  const float iconSize = kIconEm * s;
  float left = rect.x + rect.w, right = rect.x;
  for (size_t li = 0; li < lines_.size(); ++li) {
    const Line& line = lines_[li];
    float baseline = top + font.Ascent() * s + li * lineHeight;
    float x = style.alignment == 0   ? rect.x
              : style.alignment == 2 ? rect.x + rect.w - line.width
                                     : rect.x + (rect.w - line.width) / 2;
    left = std::min(left, x);
    right = std::max(right, x + line.width);
    for (size_t i = line.begin; i < line.end; ++i) {
      const Item& it = items_[i];
      if (it.codepoint == 0) {
        // Centres the icon midway between ascent and descent, not on the baseline.
        float cy = baseline - (font.Ascent() + font.Descent()) / 2 * s;
        float x0 = x + kIconGapEm * s;
        out.push_back(
            {x0, cy - iconSize / 2, x0 + iconSize, cy + iconSize / 2, 0, 0, 0, 0, it.icon});
      } else if (const Glyph& g = font.Find(it.codepoint); g.visible) {
        out.push_back({x + g.x0 * s, baseline + g.y0 * s, x + g.x1 * s, baseline + g.y1 * s, g.u0,
                       g.v0, g.u1, g.v1, -1});
      }
      // Glyphs that are not visible, such as spaces, add no quad but still move the pen.
      x += it.advance;
    }
  }
  bounds_ = {std::min(left, right), top, std::max(right - left, 0.0f), blockHeight};
}

}  // namespace desktop
