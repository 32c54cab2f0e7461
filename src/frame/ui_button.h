// The game's pressable button: the runtime's button with scale feedback on hover and press,
// an optional "hover" highlight image, and a helper that greys it out.
#pragma once

#include "platform/engine/math.h"
#include "platform/engine/tracked.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/image_view.h"

namespace Brightfold::Utils {

class UIButton : public engine::Button {
 public:
  bool isScale = true;                   // pointer feedback on
  engine::Ref<engine::ImageView> hover;  // the direct child "hover"'s image, found at creation
  engine::Vec3 vec3Default;              // the resting local scale, recorded at creation

  // Greys the button out (alpha 0.5, clicks ignored) or back (alpha 1, clickable). The image
  // is the first on the button's object or among its active descendants.
  void OnSetButtonColor(bool isInteractable);

  // Each runs the button's own handling first; feedback only while isScale and interactable.
  void OnPointerEnter(const engine::PointerEvent& e) override;
  void OnPointerLeave(const engine::PointerEvent& e) override;
  void OnPointerDown(const engine::PointerEvent& e) override;
  void OnPointerUp(const engine::PointerEvent& e) override;
  void OnPointerClick(const engine::PointerEvent& e) override;

 protected:
  void OnCreate() override;

 private:
  bool GivesFeedback() const { return isScale && interactable; }
  void HideHover();  // the end of the hover image's leave tween
};

}  // namespace Brightfold::Utils
