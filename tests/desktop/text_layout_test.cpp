#include "app/desktop/text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using desktop::Font;
using desktop::TextLayout;
using desktop::TextQuad;
using desktop::TextStyle;

// Loaded on the first call and shared by the tests after that, so the font file is read once per
// run.
const Font& TheFont() {
  static const std::optional<Font> font = [] {
    std::string error;
    auto f = Font::Load(std::string(QUARRIMO_CONTENT_DIR) + "/fonts/DejaVuSans.ttf", error);
    EXPECT_TRUE(f) << error;
    return f;
  }();
  return *font;
}

// The shipped font is cut down to what the atlas rasterises: a code point left out of the cut
// would be drawn as '?'; the kerning pairs survive it.
TEST(TextLayout, TheShippedFontHoldsEveryRasterisedCodePointAndItsKerning) {
  for (char32_t c : desktop::RasterisedCodepoints())
    EXPECT_TRUE(TheFont().Has(c)) << "U+" << std::hex << static_cast<uint32_t>(c);
  EXPECT_FALSE(TheFont().Has(0x4E2D));
  EXPECT_LT(TheFont().Kerning('A', 'V'), 0);
  EXPECT_LT(TheFont().Kerning('T', 'o'), 0);
}

struct Extent {
  // Starts inside out, so the first quad replaces all four edges. With no quads it stays that way,
  // and the box means nothing.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  int lines = 0;
};

// The box around the quads, and the number of distinct rows of glyphs.
Extent Measure(const std::vector<TextQuad>& quads) {
  Extent e;
  std::vector<float> tops;
  for (const TextQuad& q : quads) {
    e.x0 = std::min(e.x0, q.x0);
    e.y0 = std::min(e.y0, q.y0);
    e.x1 = std::max(e.x1, q.x1);
    e.y1 = std::max(e.y1, q.y1);
    // Quads belong to one row when their y1 edges are less than 12 px apart, so a letter that
    // hangs below the line does not start a new one. Edges at 40, 45 and 69 make two rows. The
    // limit is in pixels and suits text whose lines are further apart than that.
    if (std::none_of(tops.begin(), tops.end(), [&](float t) { return std::abs(t - q.y1) < 12; }))
      tops.push_back(q.y1);
  }
  e.lines = static_cast<int>(tops.size());
  return e;
}

std::vector<TextQuad> Lay(const std::string& text, TextStyle style, engine::ScreenRect rect) {
  TextLayout layout;
  std::vector<TextQuad> quads;
  layout.Build(TheFont(), text, style, rect, quads);
  return quads;
}

TEST(TextLayout, AlignsEachLineInsideItsRectAndCentresTheBlockVertically) {
  // Spans x from 100 to 700 with its middle at 400, and y from 50 to 130 with its middle at 90;
  // the expected numbers below come from these.
  const engine::ScreenRect rect{100, 50, 600, 80};
  struct Case {
    int alignment;
    float expectedLeft, expectedRight;  // where the text's box should sit, within 6 px
  };
  std::vector<TextQuad> probe = Lay("Start", {32, 0, true}, rect);
  // The width of the text is measured once and reused, so the test needs no knowledge of the font.
  // The 6 px of slack cover the gap between a glyph's ink and the room it takes.
  float width = Measure(probe).x1 - Measure(probe).x0;
  for (Case c : {Case{0, 100, 100 + width}, Case{1, 400 - width / 2, 400 + width / 2},
                 Case{2, 700 - width, 700}}) {
    Extent e = Measure(Lay("Start", {32, c.alignment, true}, rect));
    EXPECT_NEAR(e.x0, c.expectedLeft, 6) << "alignment " << c.alignment;
    EXPECT_NEAR(e.x1, c.expectedRight, 6) << "alignment " << c.alignment;
    EXPECT_NEAR((e.y0 + e.y1) / 2, 90, 8) << "vertical centre, alignment " << c.alignment;
  }
}

TEST(TextLayout, SizeScalesTheGlyphs) {
  // Both rects are far wider than the text, so neither size wraps, and the ratio of the boxes is
  // that of the sizes, 80 / 20 = 4.
  Extent small = Measure(Lay("Quarrimo", {20, 1, true}, {0, 0, 2000, 200}));
  Extent big = Measure(Lay("Quarrimo", {80, 1, true}, {0, 0, 2000, 200}));
  EXPECT_NEAR((big.x1 - big.x0) / (small.x1 - small.x0), 4.0, 0.25);
  EXPECT_NEAR((big.y1 - big.y0) / (small.y1 - small.y0), 4.0, 0.35);
}

TEST(TextLayout, WrapsAtSpacesToStayInsideANarrowRect) {
  const std::string text = "Collect twenty trees to earn a reward of gold";
  Extent one = Measure(Lay(text, {24, 0, true}, {0, 0, 2000, 100}));
  // Shows first that the text fits on one row when there is room, so the rows counted next come
  // from the narrow rect.
  ASSERT_EQ(one.lines, 1);
  Extent wrapped = Measure(Lay(text, {24, 0, true}, {0, 0, 200, 300}));
  EXPECT_GE(wrapped.lines, 3);
  EXPECT_LE(wrapped.x1, 200.5f) << "a line ran past the rect";
  // Explicit line breaks always break, however wide the rect.
  EXPECT_EQ(Measure(Lay("Gold\nGems", {24, 1, true}, {0, 0, 2000, 100})).lines, 2);
  // A single word wider than the rect stays on its line rather than breaking mid-word.
  EXPECT_EQ(Measure(Lay("Unbreakableword", {24, 0, true}, {0, 0, 40, 100})).lines, 1);
}

TEST(TextLayout, CentredTextWrapsIntoEvenLinesWithNoWordLeftAlone) {
  // The daily reward's hint, just too long for its box: greedy wrapping left "it:" alone.
  const std::string text = "Today's reward is ready! Close to collect it, or double it:";
  const float full = Measure(Lay(text, {22, 1, true}, {0, 0, 2000, 100})).x1 -
                     Measure(Lay(text, {22, 1, true}, {0, 0, 2000, 100})).x0;
  const engine::ScreenRect rect{0, 0, full - 20, 100};
  TextLayout layout;
  std::vector<TextQuad> quads;
  layout.Build(TheFont(), text, {22, 1, true}, rect, quads);
  std::vector<float> rows;  // each line's width, by the glyphs' bottoms
  std::vector<Extent> lines;
  for (const TextQuad& q : quads) {
    auto at =
        std::find_if(rows.begin(), rows.end(), [&](float b) { return std::abs(b - q.y1) < 12; });
    if (at == rows.end()) {
      rows.push_back(q.y1);
      lines.emplace_back();
      at = rows.end() - 1;
    }
    Extent& e = lines[at - rows.begin()];
    e.x0 = std::min(e.x0, q.x0);
    e.x1 = std::max(e.x1, q.x1);
  }
  ASSERT_EQ(lines.size(), 2u);
  const float a = lines[0].x1 - lines[0].x0, b = lines[1].x1 - lines[1].x0;
  EXPECT_LT(std::abs(a - b), full * 0.25f) << "lines of " << a << " and " << b;
  // Its bounds are the lines' own: inside the rect, two lines high.
  EXPECT_LE(layout.Bounds().w, rect.w + 0.5f);
  EXPECT_NEAR(layout.Bounds().x + layout.Bounds().w / 2, rect.w / 2, 1);
  EXPECT_GT(layout.Bounds().h, 2 * 22 * 0.9f);
  // Text on the left keeps the plain wrap: full lines, the rest on the last.
  Extent left = Measure(Lay(text, {22, 0, true}, rect));
  EXPECT_GT(left.x1 - left.x0, rect.w - 60);
}

TEST(TextLayout, SpriteTagsBecomeIconsOnlyInRichText) {
  struct Case {
    const char* text;
    bool rich;
    std::vector<int> icons;  // the icons drawn, in order
  };
  const Case cases[] = {
      {"<sprite=0> 100", true, {0}},
      {"Pay 20<sprite=1> or 500<sprite=0>", true, {1, 0}},
      {"<sprite=0> 100", false, {}},
      {"<sprite=> <sprite=x> <sprite=2", true, {}},  // malformed tags are plain text
      {"<b>bold</b>", true, {}},
  };
  for (const Case& c : cases) {
    std::vector<TextQuad> quads = Lay(c.text, {24, 1, c.rich}, {0, 0, 800, 60});
    std::vector<int> icons;
    // Glyph quads carry a negative icon, so this keeps the sprites alone, in drawing order.
    for (const TextQuad& q : quads)
      if (q.icon >= 0) icons.push_back(q.icon);
    EXPECT_EQ(icons, c.icons) << c.text;
  }
  // The icon sits on the line, square, about the text's height, before the digits.
  std::vector<TextQuad> quads = Lay("<sprite=0> 100", {30, 0, true}, {0, 0, 800, 60});
  ASSERT_EQ(quads.front().icon, 0);
  const TextQuad& icon = quads.front();
  EXPECT_NEAR(icon.x1 - icon.x0, icon.y1 - icon.y0, 0.01);
  EXPECT_NEAR(icon.y1 - icon.y0, 30 * TextLayout::kIconEm, 0.5);
  // The space makes no quad, so the second quad is already the digit 1.
  EXPECT_LT(icon.x1, quads[1].x0);
  EXPECT_NEAR((icon.y0 + icon.y1) / 2, 30, 6);
}

// Counting quads tells code points from bytes: "é" takes two bytes and "€" three, and the result
// has to be 2, not 5.
TEST(TextLayout, DecodesUtf8AndReplacesWhatItCannotDraw) {
  // One glyph per code point: "é" and "€" are in the atlas; a stray byte becomes one '?'.
  EXPECT_EQ(Lay("é€", {24, 1, true}, {0, 0, 400, 40}).size(), 2u);
  // The literal is split because a hex escape runs on as far as it can: "\xFFb" would take the b
  // as one more digit.
  EXPECT_EQ(Lay("a\xFF"
                "b",
                {24, 1, true}, {0, 0, 400, 40})
                .size(),
            3u);
  const desktop::Glyph& missing = TheFont().Find(U'\x4E2D');  // a CJK ideograph
  // Compares addresses: a missing character gives back the very glyph of '?', not a copy of it.
  EXPECT_EQ(&missing, &TheFont().Find(U'?'));
  EXPECT_TRUE(Lay("", {24, 1, true}, {0, 0, 400, 40}).empty());
  EXPECT_TRUE(Lay("   ", {24, 1, true}, {0, 0, 400, 40}).empty()) << "spaces draw nothing";
}

TEST(TextLayout, KerningTightensPairsThatNeedIt) {
  const Font& font = TheFont();
  ASSERT_LT(font.Kerning('A', 'V'), 0) << "the font kerns A and V";
  std::vector<TextQuad> quads = Lay("AV", {100, 0, true}, {0, 0, 2000, 200});
  ASSERT_EQ(quads.size(), 2u);
  const desktop::Glyph &a = font.Find('A'), &v = font.Find('V');
  // Without kerning, the second quad starts one advance after the first, corrected by the two
  // glyphs' own left offsets. These are fractions of the text size, so 100 turns them into pixels,
  // and a kerning of -0.06 would pull the V 6 px to the left.
  float unkerned = (a.advance + v.x0 - a.x0) * 100;
  EXPECT_NEAR(quads[1].x0 - quads[0].x0, unkerned + font.Kerning('A', 'V') * 100, 0.01);
}

}  // namespace
