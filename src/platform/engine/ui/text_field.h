// A line the player types into: a click gives it the focus (one field at a time), the front
// end hands it what is typed while it has the focus, and Return, Escape or the field going
// inactive ends the typing. Its label shows the text, with a caret while it has the focus.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/component.h"
#include "platform/engine/tracked.h"
#include "platform/engine/ui/text_label.h"

namespace engine {

class TextField : public Component {
 public:
  Ref<TextLabel> txtText;        // shows the text
  std::string text;              // what has been typed
  int maxLength = 64;            // characters at most
  std::string allowed = "name";  // "name": letters, digits, '-' and '_'; "digits": 0 to 9
  std::string placeholder;       // shown while the field is empty and has no focus

  // The field that has the focus, or nullptr.
  static TextField* Focused() { return focused_.Get(); }
  void Focus() { focused_.Reset(this); }
  static void Unfocus() { focused_.Reset(); }
  // Adds the allowed characters of `typed`, up to maxLength; the others are dropped.
  void Type(std::string_view typed);
  void Erase();  // the last character

  bool HandlesPointer() const override { return true; }
  void OnPointerClick(const PointerEvent&) override { Focus(); }

 protected:
  void OnFrame() override;  // the label follows the text and the focus
  void OnDisabled() override;

 private:
  // Process-wide, as the keyboard is: the front end hands typed text to the focus with no
  // runtime at hand. A weak reference, so it reads as empty once the field has gone.
  static inline Ref<TextField> focused_;
};

}  // namespace engine
