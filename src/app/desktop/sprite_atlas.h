// The UI sprite atlas: one RGBA image and a table of named sprites (content/atlas/ui.json).
// Names the table does not know draw as a plain rectangle in the image's colour.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace desktop {

struct Sprite {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // texture coordinates, v down
  float width = 1, height = 1;           // atlas pixels
  float border[4] = {0, 0, 0, 0};        // nine-slice insets: left, top, right, bottom
  float density = 1;                     // atlas pixels per layout unit, for the insets
  bool plain = false;                    // stands in for a name the atlas lacks
  // Whether the middle part (the whole sprite when it has no insets) is flat: each row one
  // colour, the rows running evenly from `top` to `bottom`. Such a part draws as a gradient of
  // vertex colours, without the texture, which is much cheaper on a software rasteriser.
  bool flatMiddle = false;
  uint8_t top[4] = {255, 255, 255, 255}, bottom[4] = {255, 255, 255, 255};  // RGBA
  // An image drawn by the game in its own colours (an item's icon): a tint changes only how
  // opaque it shows, never its colours.
  bool ownColours = false;
  bool Sliced() const { return border[0] + border[1] + border[2] + border[3] > 0; }
};

class SpriteAtlas {
 public:
  // Reads <folder>/ui.json and the image it names. None, with `error` naming the file, when
  // either is missing or malformed.
  static std::optional<SpriteAtlas> Load(const std::string& folder, std::string& error);

  // The sprite of that name; the plain sprite for an empty or unknown name.
  const Sprite& Find(const std::string& name) const;
  bool Has(const std::string& name) const { return sprites_.count(name) != 0; }
  // Adds an image as a sprite of its own, below what the atlas holds (which stays where it is
  // on the sprites' texture coordinates), drawn in its own colours; nothing when the name is
  // taken or the image empty.
  // NOTE: the drawer must upload the atlas again before the sprite can show.
  void AddImage(const std::string& name, int width, int height, const uint8_t* rgba);
  // The icon of a rich-text "<sprite=N>" tag, or null when N names none.
  const Sprite* Inline(int index) const;

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<uint8_t>& Pixels() const { return rgba_; }  // rows top-down

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> rgba_;
  std::unordered_map<std::string, Sprite> sprites_;
  std::vector<Sprite> inline_;
  Sprite plain_;
};

}  // namespace desktop
