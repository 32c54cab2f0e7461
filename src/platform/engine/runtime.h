// The game runtime: owns every object, runs the frame loop and the lifecycle, loads scenes and
// templates from content.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/engine/blueprint.h"
#include "platform/engine/component.h"
#include "platform/engine/content.h"
#include "platform/engine/frame_time.h"
#include "platform/engine/object.h"
#include "platform/engine/random.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene.h"
#include "platform/engine/sound.h"
#include "platform/engine/tween.h"

namespace engine {

class PreferenceStore;
class UiEvents;
struct MethodInfo;

struct RuntimeOptions {
  std::string contentRoot;  // the content folder (the program finds it next to itself)
  uint32_t seed = 0x51A7E5u;
  int backgroundLoadFrames = 1;  // frames a background scene load takes to finish
};

class Runtime {
 public:
  explicit Runtime(RuntimeOptions options = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime of this process (the last one made and not yet destroyed).
  static Runtime* Current();

  // Ends every object with its hooks, as quitting does; the destructor does it otherwise.
  void Shutdown() { DestroyAll(); }

  // --- Objects
  // A new empty active object under `parent`, or a root of the active scene.
  Object* CreateObject(std::string name, Object* parent = nullptr);
  // Completed at the end of the frame; children go too. The object stays reachable until then.
  void Destroy(Object* object);
  void Destroy(Component* component);  // completed at the end of the frame
  // Removes a component at once: disable and destroying hooks run now, and every reference
  // to it reads as empty when this returns. Its memory goes at the end of the frame, so a
  // component may remove itself from one of its own hooks.
  void RemoveComponentNow(Component* component);
  // Moves a root object (or the root of the given object) out of its scene, so that scene
  // loads in single mode leave it alone.
  void KeepAcrossScenes(Object* object);

  // --- Templates and scenes
  // Builds a copy of the template under `parent` (or as a root of the active scene) named
  // after the template with "(Clone)" behind it; its active state is the template's. Logs the
  // error (with the resource path) and returns nullptr when the template is missing or broken.
  Object* Spawn(const Blueprint& blueprint, Object* parent);
  Object* Spawn(std::string_view templatePath, Object* parent);
  // Loads a scene in single mode: every root not kept across scene loads is destroyed. Inside a
  // frame (or a hook) the switch happens at the frame's end; outside a frame at once. False (and
  // an error logged) when there is no such scene, or, outside a frame, when it cannot be built;
  // the current scene then stays.
  bool LoadScene(std::string_view name);
  // Starts loading in the background; the scene activates at the end of the first frame in
  // which it is loaded and released. Returns nullptr (error logged) when there is no such scene.
  SceneLoad* LoadSceneInBackground(std::string_view name);
  // Loads an already compiled scene at once (tests and tools; not from inside a frame).
  void LoadSceneNow(const Blueprint& blueprint) { ActivateScene(blueprint, blueprint.Name()); }
  const std::string& LastSceneError() const { return sceneError_; }

  Scene& ActiveScene() { return *active_; }
  Scene& KeptScene() { return *kept_; }
  std::vector<Object*> RootObjects() const;  // the active scene's roots, then the kept ones
  void RootObjects(std::vector<Object*>& out) const;  // the same into a list the caller keeps
  // Objects matched by a path of names, each a descendant of the one before ("A/B"); a name
  // also matches an object whose name is it with "(Clone)" behind it. Hierarchy order.
  std::vector<Object*> FindByPath(std::string_view path, bool activeOnly) const;

  // --- The frame
  // One frame: 1 clocks, 2 main-thread queue, 3 first-frame hooks, 4 per-frame hooks,
  // 5 routines, 6 timed calls, 7 tweens, 8 end of frame (destructions, scene activation).
  void Step(double deltaSeconds);
  void Step(double deltaSeconds, double unscaledDeltaSeconds);
  bool InFrame() const { return inFrame_; }
  // Runs input handling between frames with the in-frame rules: scene switches and
  // destructions it asks for wait for the end of the next frame.
  template <class Fn>
  void Input(Fn&& fn) {
    bool was = inFrame_;
    inFrame_ = true;
    fn();
    inFrame_ = was;
  }
  const FrameTime& Time() const { return time_; }

  // Application focus and pause, delivered at once to every enabled component.
  void SetFocus(bool hasFocus);
  void SetPaused(bool paused);
  bool HasFocus() const { return focus_; }
  bool IsPaused() const { return paused_; }

  // Called in stage 1 with the new clocks (device clocks that advance with game time).
  void AddClockListener(std::function<void(const FrameTime&)> listener);
  // Stage 2: drains the main-thread queue.
  void SetQueueDrain(std::function<void()> drain) { drain_ = std::move(drain); }

  Content& GetContent() { return content_; }
  Tweens& GetTweens() { return tweens_; }
  Random& GetRandom() { return random_; }
  UiEvents& Ui() { return *ui_; }
  PreferenceStore* Prefs() const { return prefs_; }
  void SetPrefs(PreferenceStore* prefs) { prefs_ = prefs; }
  // The services of the layers above (the world engine's, the platform's), handed in by the
  // program as the preference store is: one of each type, not owned, outliving their use here.
  // Null when none was given; components read theirs once, where they attach.
  template <class T>
  void SetService(T* service) {
    SetServiceSlot(typeid(T), service);
  }
  template <class T>
  T* Service() const {
    return static_cast<T*>(ServiceSlot(typeid(T)));
  }
  // The sound player; a silent one until SetSound gives another (which must outlive its use
  // here; null goes back to silence).
  SoundPlayer& Sound() { return sound_ ? *sound_ : silent_; }
  void SetSound(SoundPlayer* sound) { sound_ = sound; }

  // Number of live components; the per-frame list in creation order (tests, benchmarks).
  size_t ComponentCount() const;

 private:
  friend class Component;
  friend class Object;
  friend struct Lifecycle;

  struct RoutineEntry {
    Component* host;
    std::weak_ptr<char> life;
    Routine::Handle handle;
    bool stopped;
  };
  struct TimedCall {
    Component* host;
    std::weak_ptr<char> life;
    std::string method;
    const MethodInfo* info;
    double due;
    bool dead;
  };

  void StartRoutine(Component& host, Routine routine);
  void StopRoutinesOf(const Component& host);
  void ResumeRoutines();
  void RunTimedCalls();
  void EndOfFrame();
  void CompleteDestroy(Object& object);
  bool ActivateScene(const Blueprint& blueprint, const std::string& name);  // false: not built
  void DestroyAll();
  void SetServiceSlot(std::type_index type, void* service);
  void* ServiceSlot(std::type_index type) const;

  RuntimeOptions options_;
  Content content_;
  Tweens tweens_;
  Random random_;
  FrameTime time_;
  std::unique_ptr<UiEvents> ui_;
  PreferenceStore* prefs_ = nullptr;
  std::vector<std::pair<std::type_index, void*>> services_;  // a few; looked up at attach
  SilentSound silent_;
  SoundPlayer* sound_ = nullptr;

  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> kept_;
  std::vector<Component*> frameList_;  // creation order; nullptr for removed ones
  bool frameListHoles_ = false;
  std::vector<RoutineEntry> routines_;
  std::vector<TimedCall> calls_;
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  std::vector<std::unique_ptr<Component>> removed_;  // freed at the end of the frame
  std::optional<std::string> pendingScene_;
  std::unique_ptr<SceneLoad> background_;
  std::string sceneError_;
  std::vector<std::function<void(const FrameTime&)>> clockListeners_;
  std::function<void()> drain_;
  bool inFrame_ = false;
  bool focus_ = true;
  bool paused_ = false;
};

}  // namespace engine
