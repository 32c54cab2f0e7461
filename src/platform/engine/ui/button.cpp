/*
 * Answers a click in a fixed order: sound, bound methods, then the event.
 */
#include "platform/engine/ui/button.h"

#include "platform/engine/runtime.h"

namespace engine {

void Button::OnPointerClick(const PointerEvent&) {
  if (!interactable) return;
  if (!sound.empty()) Rt().Sound().Play(sound);
  // Loops over a copy, so a bound method may change onClick.
  for (const MethodBinding& b : std::vector<MethodBinding>(onClick))
    b.Invoke();
  clicked.Invoke();
}

}  // namespace engine
