// A manager of which exactly one lives for the whole run, across scene loads, made on first
// use when no scene supplied one.
#pragma once

#include <string>
#include <typeinfo>

#include "platform/engine/component.h"
#include "platform/engine/registry.h"
#include "platform/engine/runtime.h"

template <class T>
class SingletonDontDestroy : public engine::Component {
 public:
  // The live manager; never empty after it returns. Makes "<Type>_Singleton" when needed.
  static T* Instance() {
    if (T* live = instance.Get()) return live;
    engine::Runtime* rt = engine::Runtime::Current();
    const engine::TypeInfo* info = engine::Registry::Get().Find<T>();
    std::string name = (info ? info->name : std::string(typeid(T).name())) + "_Singleton";
    engine::Object* object = rt->CreateObject(name);
    T* made = object->Add<T>();  // its creation hook already stores it in `instance`
    instance.Reset(made);
    rt->KeepAcrossScenes(object);
    return instance.Get();
  }

  // Creation hook: a second manager of the same type takes its whole object with it.
  void OnCreate() override {
    if (T* live = instance.Get(); live && live != this) {
      Rt().Destroy(&Owner());
      return;
    }
    instance.Reset(static_cast<T*>(this));
    Rt().KeepAcrossScenes(&Owner());
  }

 private:
  static inline engine::Ref<T> instance;
};
