// A button: plays its sound and fires its click bindings on a click while it is interactable.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/field_codec.h"

namespace engine {

class Button : public Component {
 public:
  bool interactable = true;
  std::vector<MethodBinding> onClick;  // bound in content to registered methods
  std::string sound = "ui_press";      // played at a click; empty for none
  Event clicked;                       // for code that listens, after the bindings

  bool HandlesPointer() const override { return true; }
  void OnPointerClick(const PointerEvent& e) override;
};

}  // namespace engine
