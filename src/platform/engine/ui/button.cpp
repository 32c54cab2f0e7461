#include "platform/engine/ui/button.h"

namespace engine {

void Button::OnPointerClick(const PointerEvent&) {
  if (!interactable) return;
  for (const MethodBinding& b : std::vector<MethodBinding>(onClick))
    b.Invoke();
  clicked.Invoke();
}

}  // namespace engine
