/*
 * Adds scale animation to the runtime's button. Creation records the resting scale and finds the
 * optional hover image; the pointer handlers then let the base button act first and, while
 * feedback is on, start tweens towards a hover, pressed or resting scale. With a hover image,
 * entering animates that image and leaves the button's own scale alone. The tweens use unscaled
 * time, so they do not depend on the game's time scale.
 */
#include "frame/ui_button.h"

#include <utility>

#include "platform/engine/callback.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"

namespace Brightfold::Utils {
namespace {

constexpr engine::Vec3 kHoverScale{1.02f, 1.02f, 1};
constexpr engine::Vec3 kPressScale{0.95f, 0.95f, 1};
constexpr double kScaleSeconds = 0.1;
constexpr double kHoverInSeconds = 0.2;
constexpr double kHoverOutSeconds = 0.05;

engine::TweenOptions RealTime(engine::Ease ease = engine::Ease::OutQuad,
                              engine::Callback done = {}) {
  return {ease, engine::TimeMode::Unscaled, std::move(done)};
}

}  // namespace

void UIButton::OnCreate() {
  // Leaving and releasing both return to this value, so a scale given to the object after creation
  // is overwritten by the next of those tweens.
  vec3Default = Owner().transform.localScale;
  if (engine::Object* h = Owner().FindChild("hover")) hover.Reset(h->Get<engine::ImageView>());
}

void UIButton::OnPointerEnter(const engine::PointerEvent& e) {
  Button::OnPointerEnter(e);
  if (!GivesFeedback()) return;
  engine::Tweens& tweens = Rt().GetTweens();
  if (engine::ImageView* image = hover.Get()) {
    // HideHover leaves the image inactive after a leave, so it must be switched on again before it
    // is animated.
    image->Owner().SetActive(true);
    tweens.ScaleTo(image->Owner(), engine::Vec3::One(), kHoverInSeconds,
                   RealTime(engine::Ease::OutBack));
  } else {
    tweens.ScaleTo(Owner(), kHoverScale, kScaleSeconds, RealTime());
  }
}

void UIButton::OnPointerLeave(const engine::PointerEvent& e) {
  Button::OnPointerLeave(e);
  if (!GivesFeedback()) return;
  engine::Tweens& tweens = Rt().GetTweens();
  tweens.ScaleTo(Owner(), vec3Default, kScaleSeconds, RealTime());
  // The image stays active for the 0.05 seconds of its tween; HideHover switches it off only when
  // the tween reports its end.
  if (engine::ImageView* image = hover.Get()) {
    tweens.ScaleTo(
        image->Owner(), vec3Default, kHoverOutSeconds,
        RealTime(engine::Ease::OutQuad, engine::Callback::Bind<&UIButton::HideHover>(this)));
  }
}

void UIButton::OnPointerDown(const engine::PointerEvent& e) {
  Button::OnPointerDown(e);
  if (GivesFeedback()) Rt().GetTweens().ScaleTo(Owner(), kPressScale, kScaleSeconds, RealTime());
}

void UIButton::OnPointerUp(const engine::PointerEvent& e) {
  Button::OnPointerUp(e);
  if (GivesFeedback()) Rt().GetTweens().ScaleTo(Owner(), vec3Default, kScaleSeconds, RealTime());
}

// No tween here: OnPointerUp already starts the return to the resting scale.
void UIButton::OnPointerClick(const engine::PointerEvent& e) {
  Button::OnPointerClick(e);
}

void UIButton::HideHover() {
  // The reference is looked up again because the image may be gone by the time the tween ends.
  if (engine::ImageView* image = hover.Get()) image->Owner().SetActive(false);
}

void UIButton::OnSetButtonColor(bool isInteractable) {
  engine::ImageView* image = Owner().Get<engine::ImageView>();
  if (!image) image = Owner().GetInChildren<engine::ImageView>();
  if (image) {
    // Only alpha changes, so the image keeps its tint.
    image->color.a = isInteractable ? 1.0f : 0.5f;
  } else {
    // Still switched: leaving a button clickable that was meant to be greyed out is worse
    // than a button that does not look greyed out.
    engine::Log::Warning("button '" + Owner().Name() + "' has no image to grey out");
  }
  // This also turns scale feedback off or on, since GivesFeedback reads it.
  interactable = isInteractable;
}

}  // namespace Brightfold::Utils
