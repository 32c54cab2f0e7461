// A TrueType font rasterised once into a signed-distance atlas, so one texture serves every
// text size: the renderer draws its edge at the atlas value 0.5.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct Glyph {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas texture coordinates
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad around the pen on the baseline, y down, em = 1
  float advance = 0;                     // em = 1
  bool visible = false;                  // spaces have an advance and no quad
};

class Font {
 public:
  // Reads the TrueType file and rasterises Latin-1 and common punctuation. None, with `error`
  // naming the file, when it cannot be read or parsed.
  static std::optional<Font> Load(const std::string& path, std::string& error);

  // The glyph of a code point; '?' for one the atlas lacks.
  const Glyph& Find(char32_t codepoint) const;
  // Whether the atlas holds the code point's own glyph.
  bool Has(char32_t codepoint) const;
  // Extra advance between two code points, em = 1 (zero for pairs outside ASCII).
  float Kerning(char32_t left, char32_t right) const;

  float Ascent() const { return ascent_; }    // em = 1, above the baseline
  float Descent() const { return descent_; }  // em = 1, negative: below the baseline
  float LineGap() const { return lineGap_; }  // em = 1

  int AtlasSize() const { return atlasSize_; }  // square, one byte a texel
  const std::vector<uint8_t>& AtlasPixels() const { return atlas_; }

 private:
  static constexpr char32_t kFirstKerned = 32, kLastKerned = 126;
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;
  std::vector<Glyph> latin_;                       // by code point, 0..255
  std::vector<std::pair<char32_t, Glyph>> extra_;  // sorted by code point
  std::vector<float> kerning_;                     // ASCII pairs
  int atlasSize_ = 0;
  std::vector<uint8_t> atlas_;
};

// The code points Load rasterises, those the font has (the shipped font is cut down to them by
// tools/subset_font.sh).
std::vector<char32_t> RasterisedCodepoints();

// Decodes one UTF-8 sequence at `i` and moves past it; a malformed byte yields U+FFFD.
char32_t NextCodepoint(const char* text, size_t size, size_t& i);

}  // namespace desktop
