/*
 * Loads a table of named sprites and the image they are cut from, and lets further images be added
 * below it later. Load turns pixel rects into 0..1 texture coordinates, notes which sprites have a
 * flat middle, and then resolves the aliases, the plain sprite and the inline list, in that order
 * because each looks up names set before it. The named sprites, the inline list and the plain
 * sprite are separate copies, so a change of the atlas size has to update each of them, as
 * AddImage does. Find and Inline are the lookups.
 */
#include "app/desktop/sprite_atlas.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace desktop {
namespace {

using nlohmann::json;

// Problems with shape or range return false with a message; a value of the wrong JSON type throws
// instead and is caught in Load.
bool ReadSprite(const json& j, int width, int height, Sprite& out, std::string& error) {
  // value() returns a copy, which the const reference keeps alive until the function ends. A
  // missing entry becomes null and fails the array test below.
  const json& rect = j.value("rect", json());
  if (!rect.is_array() || rect.size() != 4) {
    error = "\"rect\" must be [x, y, width, height]";
    return false;
  }
  float x = rect[0].get<float>(), y = rect[1].get<float>();
  out.width = rect[2].get<float>();
  out.height = rect[3].get<float>();
  // A rect may touch the right and bottom edges: in an image 256 wide, x 240 with width 16 passes
  // and width 17 doesn't.
  if (x < 0 || y < 0 || out.width <= 0 || out.height <= 0 || x + out.width > width ||
      y + out.height > height) {
    error = "\"rect\" lies outside the image";
    return false;
  }
  // Coordinates are fractions of the image: x 64 and width 32 in an image 256 wide give u0 = 0.25
  // and u1 = 0.375. They depend on the atlas size, which is why AddImage rescales them.
  out.u0 = x / width;
  out.v0 = y / height;
  out.u1 = (x + out.width) / width;
  out.v1 = (y + out.height) / height;
  if (j.contains("border")) {
    const json& b = j["border"];
    if (!b.is_array() || b.size() != 4) {
      error = "\"border\" must be [left, top, right, bottom]";
      return false;
    }
    for (int i = 0; i < 4; ++i)
      out.border[i] = b[i].get<float>();
  }
  out.density = j.value("density", 1.0f);
  if (out.density <= 0) {
    error = "\"density\" must be positive";
    return false;
  }
  return true;
}

// Sets `flatMiddle` (with `top` and `bottom`) when the sprite's middle is flat. Linear
// filtering reaches half a texel past the middle, so the texels next to it count too: the
// gradient must hold for the colour the texture gives at every point of the middle.
void FindFlatMiddle(Sprite& s, const std::vector<uint8_t>& rgba, int atlasWidth, int atlasHeight) {
  // Gets the pixel position back from the fractions; rounding removes the float error of the
  // division.
  const float x = std::round(s.u0 * atlasWidth), y = std::round(s.v0 * atlasHeight);
  const float m0 = y + s.border[1], m1 = y + s.height - s.border[3];  // the middle's rows
  // One texel further than the middle on each side, but not outside the sprite. For a sprite at 0,
  // 16 wide with borders of 4, the middle is 4 to 12 and the columns read are 3 to 12 (xb is
  // exclusive).
  const int xa = static_cast<int>(std::max(x, x + s.border[0] - 1)),
            xb = static_cast<int>(std::min(x + s.width, x + s.width - s.border[2] + 1));
  const int ya = static_cast<int>(std::max(y, std::floor(m0 - 0.5f))),
            yb = static_cast<int>(std::min(y + s.height, std::floor(m1 - 0.5f) + 2));
  // With no middle left between the borders the sprite keeps its flags as they were.
  if (xb <= xa || yb <= ya || m1 <= m0) return;
  auto texel = [&](int px, int py) { return &rgba[(size_t(py) * atlasWidth + px) * 4]; };
  // Each row must be one colour from side to side, so after this the column xa stands for the
  // whole row.
  for (int py = ya; py < yb; ++py)
    for (int px = xa + 1; px < xb; ++px)
      if (!std::equal(texel(xa, py), texel(xa, py) + 4, texel(px, py))) return;
  // The straight line through the middle's first and last rows (texel centres sit at .5)
  // must pass within a level of every row that filtering reads.
  const int first = static_cast<int>(std::floor(m0)), last = static_cast<int>(std::ceil(m1)) - 1;
  // The colour channel c at height t, with t in pixels. If rows 4 to 11 go from 100 to 170, the
  // step is 10 a row, so line(4) is 95 and line(12) is 175: the middle's edges lie half a texel
  // beyond the outer centres. A middle of one row gives a constant.
  auto line = [&](float t, int c) {
    const float a = texel(xa, first)[c], b = texel(xa, last)[c];
    return last == first ? a : a + (b - a) * (t - first - 0.5f) / float(last - first);
  };
  // A level of slack allows for a gradient that was rounded to whole bytes when it was painted.
  for (int py = ya; py < yb; ++py)
    for (int c = 0; c < 4; ++c)
      if (std::abs(texel(xa, py)[c] - line(py + 0.5f, c)) > 1.0f) return;
  s.flatMiddle = true;
  for (int c = 0; c < 4; ++c) {
    // The half texel beyond the outer centres can carry the line past 0 or 255, which would wrap
    // in a byte without the clamp.
    s.top[c] = static_cast<uint8_t>(std::lround(std::clamp(line(m0, c), 0.0f, 255.0f)));
    s.bottom[c] = static_cast<uint8_t>(std::lround(std::clamp(line(m1, c), 0.0f, 255.0f)));
  }
}

}  // namespace

// Builds into a local atlas and returns it only at the end, so a failure part way leaves the
// caller with nullopt and the message, not a half-filled atlas.
std::optional<SpriteAtlas> SpriteAtlas::Load(const std::string& folder, std::string& error) {
  std::string tablePath = folder + "/ui.json";
  std::ifstream in(tablePath);
  if (!in) {
    error = "cannot read " + tablePath;
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, bad JSON comes back as a discarded value, which the next test
  // catches.
  json doc = json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("sprites") ||
      !doc["sprites"].is_object()) {
    error = tablePath + ": not a sprite table ({\"image\", \"sprites\": {...}})";
    return std::nullopt;
  }
  SpriteAtlas atlas;
  std::string imagePath = folder + "/" + doc.value("image", std::string("ui.png"));
  int channels = 0;
  // The 4 asks for RGBA whatever the file holds, so the rest of the code can count on four bytes a
  // texel.
  unsigned char* pixels = stbi_load(imagePath.c_str(), &atlas.width_, &atlas.height_, &channels, 4);
  if (!pixels) {
    error = "cannot read the image " + imagePath + ": " + stbi_failure_reason();
    return std::nullopt;
  }
  atlas.rgba_.assign(pixels, pixels + size_t(atlas.width_) * atlas.height_ * 4);
  stbi_image_free(pixels);

  // Entries of the wrong type, such as text where a number belongs, throw from get or value and
  // end up as an ordinary error below.
  try {
    for (const auto& [name, entry] : doc["sprites"].items()) {
      Sprite s;
      if (!ReadSprite(entry, atlas.width_, atlas.height_, s, error)) {
        error = tablePath + ": sprite \"" + name + "\": " + error;
        return std::nullopt;
      }
      FindFlatMiddle(s, atlas.rgba_, atlas.width_, atlas.height_);
      atlas.sprites_[name] = s;
    }
    // Kept in a named variable because items() refers to the object it is called on; a temporary
    // would be gone before the loop ran.
    const json aliases = doc.value("aliases", json::object());
    for (const auto& [alias, target] : aliases.items()) {
      // Aliases are stored beside the sprites as they are read, and the JSON object yields its
      // keys in sorted order. An alias of another alias therefore works only if that one sorts
      // first.
      auto it = atlas.sprites_.find(target.get<std::string>());
      if (it == atlas.sprites_.end()) {
        error = tablePath + ": alias \"" + alias + "\" names no sprite";
        return std::nullopt;
      }
      atlas.sprites_[alias] = it->second;
    }
    auto plain = atlas.sprites_.find(doc.value("plain", std::string("white")));
    if (plain == atlas.sprites_.end()) {
      error = tablePath + ": \"plain\" names no sprite";
      return std::nullopt;
    }
    // Sample the middle of the plain sprite only, so filtering never reaches its edge. (When
    // the sprite is one colour, as it should be, it draws without the texture anyway.)
    atlas.plain_ = plain->second;
    // Both corners collapse to the centre, so u from 0.25 to 0.375 becomes 0.3125 throughout. This
    // alters the copy in plain_; the named sprite keeps its full rect.
    float cu = (atlas.plain_.u0 + atlas.plain_.u1) / 2,
          cv = (atlas.plain_.v0 + atlas.plain_.v1) / 2;
    atlas.plain_.u0 = atlas.plain_.u1 = cu;
    atlas.plain_.v0 = atlas.plain_.v1 = cv;
    atlas.plain_.plain = true;
    const json inlineNames = doc.value("inline", json::array());
    for (const json& name : inlineNames) {
      auto it = atlas.sprites_.find(name.get<std::string>());
      if (it == atlas.sprites_.end()) {
        error = tablePath + ": inline sprite \"" + name.get<std::string>() + "\" is missing";
        return std::nullopt;
      }
      // The order in the table sets the index that Inline takes.
      atlas.inline_.push_back(it->second);
    }
  } catch (const json::exception& e) {
    error = tablePath + ": " + e.what();
    return std::nullopt;
  }
  return atlas;
}

// Bad sizes, a null pointer or a name already in use leave the atlas as it was, so the first image
// under a name wins. `rgba` must hold width * height * 4 bytes with no gap between rows. Success
// changes the atlas size, so coordinates copied out earlier no longer fit.
void SpriteAtlas::AddImage(const std::string& name, int width, int height, const uint8_t* rgba) {
  if (width <= 0 || height <= 0 || !rgba || sprites_.count(name)) return;
  constexpr int kGap = 2;  // clear rows, so that filtering takes nothing from the image above
  const int top = height_ + kGap;
  const int newWidth = std::max(width_, width), newHeight = top + height;
  // Filled with zeros, so the gap and the space beside a narrower image are transparent. Adding
  // 300 by 100 to a 256 by 256 atlas gives 300 by 358, with the new image starting at row 258.
  std::vector<uint8_t> grown(size_t(newWidth) * newHeight * 4, 0);
  // Copied row by row, because a wider atlas moves the start of each row.
  for (int y = 0; y < height_; ++y)
    std::copy_n(&rgba_[size_t(y) * width_ * 4], size_t(width_) * 4,
                &grown[size_t(y) * newWidth * 4]);
  for (int y = 0; y < height; ++y)
    std::copy_n(&rgba[size_t(y) * width * 4], size_t(width) * 4,
                &grown[size_t(top + y) * newWidth * 4]);
  // The pixels stay put while the size grows, so the fractions shrink: when the width goes from
  // 256 to 300, u = 0.5 (pixel 128) becomes about 0.427, which is still pixel 128.
  const float su = float(width_) / newWidth, sv = float(height_) / newHeight;
  auto rescale = [&](Sprite& s) {
    s.u0 *= su, s.u1 *= su;
    s.v0 *= sv, s.v1 *= sv;
  };
  for (auto& [key, s] : sprites_)
    rescale(s);
  for (Sprite& s : inline_)
    rescale(s);
  rescale(plain_);
  Sprite s;
  s.u1 = float(width) / newWidth;
  s.v0 = float(top) / newHeight;
  s.v1 = 1;
  s.width = float(width);
  s.height = float(height);
  s.ownColours = true;
  // Stored after the rescaling above, as its coordinates are already fractions of the new size.
  sprites_[name] = s;
  // Pixels and size are replaced last, since the copying and scaling above still need the old
  // ones.
  rgba_ = std::move(grown);
  width_ = newWidth;
  height_ = newHeight;
}

// An empty or unknown name gives the plain sprite, so callers get something to draw without
// checking. The reference points into the atlas and must not outlive it.
const Sprite& SpriteAtlas::Find(const std::string& name) const {
  if (name.empty()) return plain_;
  auto it = sprites_.find(name);
  return it == sprites_.end() ? plain_ : it->second;
}

// An index out of range gives null, which the caller has to check. The pointer belongs to the
// atlas.
const Sprite* SpriteAtlas::Inline(int index) const {
  if (index < 0 || index >= static_cast<int>(inline_.size())) return nullptr;
  return &inline_[static_cast<size_t>(index)];
}

}  // namespace desktop
