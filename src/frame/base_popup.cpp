/*
 * Runs the opening and closing of a popup. Enabling it asks the popup manager for a mask and the
 * front place; a close scales the panel down and ends in FinishHide, called by the tween or
 * directly when there is no panel. The closing flag and the tween id let Reopen call off a close
 * that is still running.
 */
#include "frame/base_popup.h"

#include "frame/popup_manager.h"
#include "platform/engine/callback.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"

void BasePopup::Init() {
  PopupScaleShow();
}

void BasePopup::Hide() {
  PopupScaleHide();
}

void BasePopup::PopupScaleShow() {
  engine::Object* panel = bgScale.Get();
  if (!panel) return;
  // Set before the tween so that an opening starts at the same size, even after a close was cut
  // off halfway.
  panel->transform.localScale = customScale;
  Rt().GetTweens().ScaleTo(*panel, engine::Vec3::One(), duration,
                           {engine::Ease::OutBack, engine::TimeMode::Unscaled, {}});
}

void BasePopup::PopupScaleHide() {
  engine::Object* panel = bgScale.Get();
  if (!panel) {
    FinishHide();
    return;
  }
  if (PopupManager* manager = PopupManager::instance.Get()) manager->ShowMaskOnClose(*this, true);
  closing_ = true;
  hideTween_ = Rt().GetTweens().ScaleTo(*panel, engine::Vec3::Zero(), duration,
                                        {engine::Ease::InBack, engine::TimeMode::Unscaled,
                                         engine::Callback::Bind<&BasePopup::FinishHide>(this)});
}

void BasePopup::FinishHide() {
  closing_ = false;
  if (HideIsDestroy) {
    Rt().Destroy(&Owner());
  } else {
    Owner().SetActive(false);
  }
}

void BasePopup::Reopen() {
  if (closing_) {
    closing_ = false;
    // Without this the old tween would still reach FinishHide and hide or destroy the popup just
    // reopened.
    Rt().GetTweens().Kill(hideTween_);
    if (PopupManager* manager = PopupManager::instance.Get()) {
      manager->ShowMaskOnClose(*this, false);
    }
  }
  Owner().SetActive(true);
}

void BasePopup::OnEnabled() {
  PopupManager* manager = PopupManager::instance.Get();
  if (!manager) {
    engine::Log::Warning("popup '" + Owner().Name() + "' opened without a popup manager");
    return;
  }
  manager->ShowMask(*this);
  manager->ShowDepthPopup(*this);
  manager->ShowMaskOnClose(*this, false);
}

void BasePopup::OnDisabled() {
  if (PopupManager* manager = PopupManager::instance.Get()) manager->HideDepthPopup(*this);
}
