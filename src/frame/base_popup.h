// The base of every popup: the enable and disable hooks that talk to the popup manager, and the
// panel's scale-in on opening and scale-out on closing.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/tracked.h"
#include "platform/engine/tween.h"

class BasePopup : public engine::Component {
 public:
  bool AddMask = true;                         // gets a mask when enabled
  bool HideIsDestroy = false;                  // closing destroys the object instead of hiding it
  engine::Ref<engine::Object> bgScale;         // the panel that scales; may be empty
  float duration = 0.25f;                      // seconds of the scale-in and scale-out
  engine::Vec3 customScale{0.7f, 0.7f, 0.7f};  // the panel's scale as the scale-in starts
  bool isShowBanner = false;                   // nothing reads it

  // Opening: the scale-in. Overrides run it first, then fill their content.
  virtual void Init();
  // Closing: the scale-out, then the popup is hidden (or destroyed).
  virtual void Hide();

  // From customScale to (1, 1, 1), out-back, on real time; at once when bgScale is empty.
  void PopupScaleShow();
  // To (0, 0, 0), in-back, on real time, then hidden or destroyed; at once without bgScale.
  void PopupScaleHide();

  bool IsClosing() const { return closing_; }  // between Hide and the end of its scale-out

 protected:
  // NOTE: popups that override these must call the base hook: it adds the mask and brings the
  // popup in front.
  void OnEnabled() override;
  void OnDisabled() override;

  // What Show does before Init: a pending close is dropped (so a popup shown during its
  // scale-out stays open) and the object is activated.
  void Reopen();

 private:
  void FinishHide();  // the end of a close: hide or destroy

  engine::TweenId hideTween_ = 0;
  bool closing_ = false;
};
