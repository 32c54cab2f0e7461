// An image: a sprite from the atlas (or a plain rectangle when empty) tinted by a colour.
#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace engine {

class ImageView : public Component {
 public:
  std::string sprite;  // atlas sprite name; empty draws a plain rectangle
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;  // blocks and receives pointers
  std::string
      picture;  // a PNG file drawn instead of the sprite (a save's picture); empty: the sprite
};

}  // namespace engine
