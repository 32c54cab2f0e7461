// A component that writes every hook it receives, as "tag.hook", to one shared list, so that a
// test can compare the whole sequence at once. An optional action runs after each hook, so a
// test can change the world from inside one. Also the fixture the engine tests share.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/runtime_fixture.h"
#include "platform/engine/component.h"
#include "platform/engine/registry.h"
#include "platform/engine/runtime.h"

namespace engine_test {

using Seq = std::vector<std::string>;

inline Seq& HookLog() {
  static Seq hooks;
  return hooks;
}

// The hooks written since the last call; clears the list.
inline Seq TakeHooks() {
  Seq out;
  out.swap(HookLog());
  return out;
}

class Recorder : public engine::Component {
 public:
  explicit Recorder(std::string tagText = "") : tag(std::move(tagText)) { ++Live(); }
  ~Recorder() override { --Live(); }

  std::string tag;
  int count = 0;                             // a plain field for content tests
  engine::Ref<engine::Object> target;        // an object reference for content tests
  std::function<void(std::string_view)> on;  // runs after each recorded hook

  // Recorders alive right now, built or half-built.
  static int& Live() {
    static int live = 0;
    return live;
  }
  static void Register() {
    engine::Registry::Get()
        .Add<Recorder>("Recorder")
        .Field("tag", &Recorder::tag)
        .Field("count", &Recorder::count)
        .Field("target", &Recorder::target);
  }

 protected:
  void OnCreate() override { Note("create"); }
  void OnEnabled() override { Note("enable"); }
  void OnFirstFrame() override { Note("start"); }
  void OnFrame() override { Note("frame"); }
  void OnDisabled() override { Note("disable"); }
  void OnDestroying() override { Note("destroy"); }
  void OnFocusChanged(bool hasFocus) override { Note(hasFocus ? "focus:1" : "focus:0"); }
  void OnPauseChanged(bool paused) override { Note(paused ? "pause:1" : "pause:0"); }

 private:
  void Note(std::string_view hook) {
    HookLog().push_back(tag + "." + std::string(hook));
    if (on) on(hook);
  }
};

// Drops the actions of every recorder under the runtime's roots: they capture test locals, and
// the runtime's teardown still runs hooks.
inline void DropActions(const engine::Object& o) {
  for (const auto& c : o.Components()) {
    if (auto* r = dynamic_cast<Recorder*>(c.get())) r->on = nullptr;
  }
  for (size_t i = 0; i < o.ChildCount(); ++i)
    DropActions(*o.Child(i));
}
inline void DropActions(engine::Runtime& rt) {
  for (engine::Object* r : rt.RootObjects())
    DropActions(*r);
}

// The runtime fixture with the recorder registered and the hook list empty at the start.
class EngineTest : public testing_support::RuntimeFixture {
 protected:
  void SetUp() override {
    Recorder::Register();
    RuntimeFixture::SetUp();
    TakeHooks();
  }
  void TearDown() override {
    if (rt_) DropActions(*rt_);
    RuntimeFixture::TearDown();
    TakeHooks();
  }
};

}  // namespace engine_test
