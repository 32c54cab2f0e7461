// The base of every full-screen panel that the screen manager shows.
#pragma once

#include <any>
#include <vector>

#include "platform/engine/component.h"

using ScreenArgs = std::vector<std::any>;  // a screen's start-up arguments, of any type

// Every hook is empty here; screens override what they need.
// NOTE: a screen that overrides one Init should bring the other in with `using BaseScreen::Init`.
class BaseScreen : public engine::Component {
 public:
  bool isNotSave = false;     // not kept: every show of its name makes a new copy
  bool isShowBanner = false;  // nothing reads it

  virtual void Init() {}                            // shown without arguments
  virtual void Init(const ScreenArgs& /*para*/) {}  // shown with at least one argument

 protected:
  void OnCreate() override {}
  void OnEnabled() override {}
  void OnDisabled() override {}
};
