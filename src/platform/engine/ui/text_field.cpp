/*
 * Edits the field's text from typed characters and mirrors it into the label each frame, adding a
 * caret while the field holds the shared focus.
 */
#include "platform/engine/ui/text_field.h"

#include <algorithm>

namespace engine {

void TextField::Type(std::string_view typed) {
  for (const char c : typed) {
    // A negative maxLength counts as 0; cast directly, it would become a huge limit.
    if (text.size() >= static_cast<size_t>(std::max(maxLength, 0))) return;
    const bool digit = c >= '0' && c <= '9';
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // Any value of `allowed` other than "digits" acts as "name".
    if (digit || (allowed != "digits" && (letter || c == '-' || c == '_'))) text.push_back(c);
  }
}

void TextField::Erase() {
  if (!text.empty()) text.pop_back();
}

void TextField::OnFrame() {
  TextLabel* label = txtText.Get();
  if (!label) return;
  const bool caret = Focused() == this;
  const std::string& body = text.empty() && !caret ? placeholder : text;
  // Assigned only when it changes, so an idle frame allocates nothing.
  if (label->text.size() == body.size() + caret && label->text.compare(0, body.size(), body) == 0 &&
      (!caret || label->text.back() == '|'))
    return;
  label->text = body;
  if (caret) label->text.push_back('|');
}

void TextField::OnDisabled() {
  // Another field may hold the focus by now, and it must keep it.
  if (Focused() == this) Unfocus();
}

}  // namespace engine
