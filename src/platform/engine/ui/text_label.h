// A text label: plain text, or rich text with "<sprite=N>" tags for inline icons.
#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace engine {

class TextLabel : public Component {
 public:
  std::string text;
  float fontSize = 24;
  Color color{1, 1, 1, 1};
  int alignment = 1;           // 0 left, 1 centre, 2 right
  bool richText = true;        // "<sprite=N>" tags draw icons
  bool raycastTarget = false;  // labels let pointers through unless asked
};

}  // namespace engine
