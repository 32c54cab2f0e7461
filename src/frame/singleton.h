// A manager of which one lives per scene.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/runtime.h"

template <class T>
class Singleton : public engine::Component {
 public:
  static inline engine::Ref<T> Instance;  // the live manager of the current scene, or empty

  // Creation hook: a second manager of the same type takes its whole object with it.
  void OnCreate() override {
    if (T* live = Instance.Get(); live && live != this) {
      Rt().Destroy(&Owner());
      return;
    }
    Instance.Reset(static_cast<T*>(this));
  }
};
