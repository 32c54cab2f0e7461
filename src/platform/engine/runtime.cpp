/*
 * Runs a tree of objects frame by frame: it owns the active scene and the kept one, builds objects
 * from blueprints and has their hooks called. Step takes clocks, hooks, routines, timed calls and
 * tweens in a fixed order, then EndOfFrame does what was put off: destruction, scene switches and
 * compacting the hook list. Hooks can change the lists being walked, so those loops go by index or
 * over snapshots, and removal is mostly marked or queued first. The inFrame_ flag decides whether
 * LoadScene switches at once or waits for the end of the frame.
 */
#include "platform/engine/runtime.h"

#include <algorithm>
#include <unordered_set>

#include "platform/engine/lifecycle.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"
#include "platform/engine/ui/ui_events.h"
#include "platform/engine/ui/ui_types.h"

namespace engine {
namespace {

// The one runtime the game's static `Instance` fields and its free functions reach (the newest
// one alive); everything else a run holds is the runtime's or handed to it.
Runtime* g_current = nullptr;
constexpr double kTimeEpsilon = 1e-9;  // fixed steps of 1/60 s must add up to whole seconds

Object* RootOf(Object* o) {
  while (o->Parent())
    o = o->Parent();
  return o;
}

// Hands ownership of `o` to the caller and closes the gap, keeping the order of the rest; null
// when `o` is not in the list.
std::unique_ptr<Object> TakeFrom(std::vector<std::unique_ptr<Object>>& list, Object* o) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == o) {
      std::unique_ptr<Object> owned = std::move(*it);
      list.erase(it);
      return owned;
    }
  }
  return nullptr;
}

}  // namespace

Runtime::Runtime(RuntimeOptions options)
    : options_(std::move(options)),
      content_(*this, options_.contentRoot),
      tweens_(time_),
      random_(options_.seed),
      ui_(std::make_unique<UiEvents>(*this)),
      active_(std::make_unique<Scene>()),
      kept_(std::make_unique<Scene>()) {
  RegisterUiTypes();
  kept_->name = "(kept across scenes)";
  kept_->keep = true;
  g_current = this;
}

Runtime::~Runtime() {
  DestroyAll();
  // Cleared after DestroyAll, so hooks run there can still reach the runtime through Current().
  // The check keeps the end of an older runtime from unsetting a newer one.
  if (g_current == this) g_current = nullptr;
}

Runtime* Runtime::Current() {
  return g_current;
}

void Runtime::SetServiceSlot(std::type_index type, void* service) {
  for (auto& [t, s] : services_) {
    if (t == type) {
      s = service;
      return;
    }
  }
  services_.emplace_back(type, service);
}

// Null both for a type that was never set and for one set to null.
void* Runtime::ServiceSlot(std::type_index type) const {
  for (const auto& [t, s] : services_)
    if (t == type) return s;
  return nullptr;
}

void Runtime::DestroyAll() {
  // Quitting ends every object with its hooks, as a scene end does. Hooks may make new
  // objects; a few rounds catch those.
  for (int round = 0; round < 4; ++round) {
    // The roots are copied afresh each round, since CompleteDestroy takes them out of the scene
    // lists while this loop walks them.
    std::vector<Object*> roots = RootObjects();
    if (roots.empty()) break;
    for (Object* r : roots)
      CompleteDestroy(*r);
    removed_.clear();
  }
  // Routine::Release gave up ownership when these were started, so the coroutine frames have to be
  // destroyed by hand.
  for (RoutineEntry& e : routines_) {
    if (e.handle) e.handle.destroy();
  }
  routines_.clear();
}

// --- Objects

Object* Runtime::CreateObject(std::string name, Object* parent) {
  auto owned = std::make_unique<Object>(*this, std::move(name));
  Object* o = owned.get();
  if (parent) {
    // Only a root carries a scene pointer here; a child is reached and owned through its parent.
    // CompleteDestroy relies on this to find the list that owns an object.
    o->parent_ = parent;
    parent->children_.push_back(std::move(owned));
  } else {
    o->scene_ = active_.get();
    active_->roots.push_back(std::move(owned));
  }
  return o;
}

// Only marks and queues: the object stays usable until EndOfFrame reaches it. The pending flag
// keeps a second call from queueing it twice.
void Runtime::Destroy(Object* object) {
  if (!object || !object->Alive() || object->destroyPending_) return;
  object->destroyPending_ = true;
  destroyQueue_.emplace_back(object);
}

void Runtime::Destroy(Component* component) {
  if (!component || !component->Alive() || component->destroyPending_) return;
  component->destroyPending_ = true;
  componentDestroyQueue_.emplace_back(component);
}

// Unlike Destroy, this retires the component at once and takes it off its owner. The list is
// searched after RetireComponent, so no iterator is held across that call.
void Runtime::RemoveComponentNow(Component* component) {
  if (!component || !component->Alive()) return;
  Object& owner = component->Owner();
  Lifecycle::RetireComponent(*component);
  auto& list = owner.components_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == component) {
      // Freed at the end of the frame, even between frames: it may be the one running now.
      removed_.push_back(std::move(*it));
      list.erase(it);
      break;
    }
  }
}

void Runtime::KeepAcrossScenes(Object* object) {
  if (!object || !object->Alive()) return;
  // Scenes own whole trees, so asking for a child keeps its root and with it the entire tree.
  Object* root = RootOf(object);
  if (root->keptAcrossScenes_) return;
  Scene* from = root->scene_;
  if (!from) return;
  std::unique_ptr<Object> owned = TakeFrom(from->roots, root);
  if (!owned) return;
  root->keptAcrossScenes_ = true;
  root->scene_ = kept_.get();
  kept_->roots.push_back(std::move(owned));
}

// Deactivation and retirement come first, while the object is still linked to its parent or scene.
// Only then is it taken from the list that owns it, which is looked up at that point because the
// calls before may have changed it.
void Runtime::CompleteDestroy(Object& object) {
  bool wasActive = object.ActiveInHierarchy();
  if (wasActive) Lifecycle::Deactivate(object);
  Lifecycle::RetireTree(object);
  std::unique_ptr<Object> owned;
  if (object.parent_) {
    owned = TakeFrom(object.parent_->children_, &object);
  } else if (object.scene_) {
    owned = TakeFrom(object.scene_->roots, &object);
  }
  // `owned` frees the subtree here; every reference to it already reads as empty.
}

// --- Templates and scenes

Object* Runtime::Spawn(const Blueprint& blueprint, Object* parent) {
  if (blueprint.IsScene()) {
    Log::Error(blueprint.File() + ": is a scene, not a template");
    return nullptr;
  }
  BuildResult built = blueprint.Build(*this, content_);
  if (!built.error.empty()) {
    Log::Error(built.error);
    return nullptr;
  }
  std::unique_ptr<Object> root = std::move(built.roots.front());
  Object* o = root.get();
  // A copy of "Coin" is named "Coin(Clone)", and NameMatches lets a path that says "Coin" find it.
  o->name_ = blueprint.Name() + "(Clone)";
  if (parent) {
    o->parent_ = parent;
    parent->children_.push_back(std::move(root));
  } else {
    o->scene_ = active_.get();
    active_->roots.push_back(std::move(root));
  }
  // Activation waits until the copy is linked, as ActiveInHierarchy depends on the parent: a copy
  // under an inactive parent is not activated here.
  if (o->ActiveInHierarchy()) Lifecycle::Activate(*o);
  return o;
}

Object* Runtime::Spawn(std::string_view templatePath, Object* parent) {
  const Blueprint* bp = content_.Template(templatePath);
  if (!bp) {
    Log::Error("cannot make a copy of '" + std::string(templatePath) + "': no such template");
    return nullptr;
  }
  return Spawn(*bp, parent);
}

bool Runtime::LoadScene(std::string_view name) {
  const Blueprint* bp = content_.Scene(name);
  if (!bp) {
    sceneError_ = content_.LastError();
    Log::Error("scene '" + std::string(name) + "' cannot be loaded");
    return false;
  }
  // During a frame only the name is kept, and EndOfFrame looks the scene up again and switches. A
  // later request in the same frame replaces an earlier one, and true then means accepted, not yet
  // switched.
  if (inFrame_) {
    pendingScene_ = std::string(name);
    return true;
  }
  return ActivateScene(*bp, std::string(name));
}

SceneLoad* Runtime::LoadSceneInBackground(std::string_view name) {
  const Blueprint* bp = content_.Scene(name);
  if (!bp) {
    sceneError_ = content_.LastError();
    Log::Error("scene '" + std::string(name) + "' cannot be loaded");
    return nullptr;
  }
  // The runtime owns the load it returns, and the next call replaces it, so a caller must not hold
  // the pointer beyond that.
  background_ = std::make_unique<SceneLoad>();
  background_->name_ = std::string(name);
  background_->blueprint_ = bp;
  background_->framesLeft_ = std::max(1, options_.backgroundLoadFrames);
  return background_.get();
}

bool Runtime::ActivateScene(const Blueprint& blueprint, const std::string& name) {
  // Built before anything is torn down, so a scene that fails to build leaves the current one
  // running.
  BuildResult built = blueprint.Build(*this, content_);
  if (!built.error.empty()) {
    sceneError_ = built.error;
    Log::Error(built.error);
    return false;
  }
  // Hooks run below under the in-frame rules: a scene load they ask for must not tear down
  // the scene being switched to while it is walked.
  bool wasInFrame = inFrame_;
  // Saved and restored because this is reached both from EndOfFrame, inside a frame, and from
  // LoadScene outside one.
  inFrame_ = true;
  // The new scene is active while the old one's objects are destroyed, so anything their
  // hooks make lands in the new scene.
  std::unique_ptr<Scene> old = std::move(active_);
  active_ = std::make_unique<Scene>();
  active_->name = name;
  // Roots go last to first. CompleteDestroy finds the owning list through scene_ and removes the
  // root from it, which is what lets this loop end.
  while (!old->roots.empty()) {
    Object* r = old->roots.back().get();
    r->scene_ = old.get();
    CompleteDestroy(*r);
  }
  // A separate list of the new roots is walked for activation, since hooks may add roots to the
  // active scene and move its storage. The roots are linked first, so a hook on the first one can
  // already find the others.
  std::vector<Object*> roots;
  for (auto& r : built.roots) {
    r->scene_ = active_.get();
    roots.push_back(r.get());
    active_->roots.push_back(std::move(r));
  }
  for (Object* r : roots) {
    if (r->Alive() && r->IsActive()) Lifecycle::Activate(*r);
  }
  inFrame_ = wasInFrame;
  return true;
}

std::vector<Object*> Runtime::RootObjects() const {
  std::vector<Object*> list;
  RootObjects(list);
  return list;
}

// Fills a list the caller can reuse, active scene first and then the kept one. The pointers are a
// snapshot and own nothing.
void Runtime::RootObjects(std::vector<Object*>& out) const {
  out.clear();
  for (const auto& r : active_->roots)
    out.push_back(r.get());
  for (const auto& r : kept_->roots)
    out.push_back(r.get());
}

namespace {

// Accepts the exact name or the name with one "(Clone)" after it: for "Coin", "Coin(Clone)" fits
// with 4 + 7 = 11 characters, but "Coin(Clone)(Clone)" does not.
bool NameMatches(const std::string& name, std::string_view want) {
  if (name == want) return true;
  constexpr std::string_view kClone = "(Clone)";
  return name.size() == want.size() + kClone.size() && name.compare(0, want.size(), want) == 0 &&
         name.compare(want.size(), kClone.size(), kClone) == 0;
}

// Matches segs[k] and onwards at `o` or below it, where levels between two segments may be
// skipped: "A/B" also finds B in A/X/B. With activeOnly an inactive object hides its whole
// subtree.
void FindIn(Object* o, const std::vector<std::string_view>& segs, size_t k, bool activeOnly,
            std::vector<Object*>& out, std::unordered_set<Object*>& seen) {
  if (activeOnly && !o->IsActive()) return;
  size_t next = k;
  if (NameMatches(o->Name(), segs[k])) {
    if (k + 1 == segs.size()) {
      if (seen.insert(o).second) out.push_back(o);
    } else {
      next = k + 1;
    }
  }
  // After a match, children are tried for the next segment and also for the same one, since a
  // deeper object may bear that name too. In A/A/B the path "A/B" reaches B both ways, and `seen`
  // keeps it from being listed twice.
  for (Object* child : o->ChildList()) {
    if (next != k) FindIn(child, segs, next, activeOnly, out, seen);
    FindIn(child, segs, k, activeOnly, out, seen);
  }
}

}  // namespace

std::vector<Object*> Runtime::FindByPath(std::string_view path, bool activeOnly) const {
  std::vector<std::string_view> segs;
  size_t start = 0;
  // Empty segments are dropped, so "/Menu//Play/" gives "Menu" and "Play", and a path of slashes
  // alone finds nothing.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > start) segs.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  std::vector<Object*> out;
  if (segs.empty()) return out;
  std::unordered_set<Object*> seen;
  for (Object* r : RootObjects())
    FindIn(r, segs, 0, activeOnly, out, seen);
  // Hierarchy order, whatever order the matches were reached in.
  std::vector<Object*> ordered;
  std::function<void(Object*)> walk = [&](Object* o) {
    if (seen.contains(o)) ordered.push_back(o);
    for (Object* c : o->ChildList())
      walk(c);
  };
  for (Object* r : RootObjects())
    walk(r);
  return ordered;
}

// --- Routines and timed calls

void Runtime::StartRoutine(Component& host, Routine routine) {
  if (!routine.Valid()) return;
  // When the start is refused, the coroutine is still owned by `routine`, whose destructor frees
  // it unrun.
  if (!host.Alive() || !host.enabled_) {
    Log::Warning("a routine cannot start on '" + host.Owner().Name() +
                 "': its object is not active");
    return;
  }
  Routine::Handle h = routine.Release();
  // Listed before its first run, so that StopRoutinesOf called from inside the routine finds it.
  // It then runs at once up to its first wait, through the local handle, as the list may be
  // reallocated meanwhile.
  routines_.push_back({&host, host.Watch(), h, false});
  h.resume();
}

void Runtime::StopRoutinesOf(const Component& host) {
  for (RoutineEntry& e : routines_) {
    // Only marked, because the routine may be the one running now and a coroutine must not be
    // destroyed while it runs. ResumeRoutines frees it in its closing sweep.
    if (e.host == &host) e.stopped = true;
  }
}

void Runtime::ResumeRoutines() {
  // The size is read again on each turn, so routines started during this pass are looked at in it
  // too, and resume if their wait is already over.
  for (size_t i = 0; i < routines_.size(); ++i) {
    RoutineEntry& e = routines_[i];
    if (e.stopped || !e.handle || e.handle.done()) continue;
    if (e.life.expired()) {
      e.stopped = true;
      continue;
    }
    const Routine::promise_type& p = e.handle.promise();
    bool due = false;
    switch (p.wait) {
      case Routine::WaitKind::None:
        due = true;
        break;
      case Routine::WaitKind::GameTime:
        // Ten steps of 0.1 add up to 0.9999999999999999, which would miss a wait until 1.0 by a
        // whole frame without the tolerance.
        due = time_.time >= p.until - kTimeEpsilon;
        break;
      case Routine::WaitKind::RealTime:
        due = time_.unscaledTime >= p.until - kTimeEpsilon;
        break;
      case Routine::WaitKind::Frame:
        due = time_.frameCount > p.afterFrame;
        break;
    }
    if (due) {
      Routine::Handle h = e.handle;
      h.resume();  // may start routines: `e` can be invalid from here on
    }
  }
  // Hosts are checked once more, as one may have gone during the pass. The predicate runs once per
  // entry, so each finished frame is destroyed exactly once.
  std::erase_if(routines_, [](RoutineEntry& e) {
    bool finished = e.stopped || !e.handle || e.handle.done() || e.life.expired();
    if (finished && e.handle) e.handle.destroy();
    return finished;
  });
}

void Runtime::RunTimedCalls() {
  for (size_t i = 0; i < calls_.size(); ++i) {
    TimedCall& c = calls_[i];
    if (c.dead) continue;
    if (c.life.expired()) {
      c.dead = true;
      continue;
    }
    if (time_.time < c.due - kTimeEpsilon) continue;
    // Marked dead before the call, so a call fires at most once, even if its method leads back
    // into this loop. The entry is erased only after the loop, which keeps the indexes steady.
    c.dead = true;
    Component* host = c.host;
    const MethodInfo* info = c.info;
    info->call(*host);  // may add calls: `c` can be invalid from here on
  }
  std::erase_if(calls_, [](const TimedCall& c) { return c.dead; });
}

// --- The frame

void Runtime::Step(double deltaSeconds) {
  Step(deltaSeconds, deltaSeconds);
}

void Runtime::Step(double deltaSeconds, double unscaledDeltaSeconds) {
  inFrame_ = true;
  // 1. clocks
  ++time_.frameCount;
  // Only game time is scaled: with a timeScale of 0.5, a step of 0.02 s moves `time` by 0.01 and
  // `unscaledTime` by 0.02.
  time_.deltaTime = deltaSeconds * time_.timeScale;
  time_.unscaledDeltaTime = unscaledDeltaSeconds;
  time_.time += time_.deltaTime;
  time_.unscaledTime += unscaledDeltaSeconds;
  for (auto& l : clockListeners_)
    l(time_);
  // 2. main-thread queue
  if (drain_) drain_();
  // 3. first-frame hooks, including components enabled by other first-frame hooks
  for (size_t i = 0; i < frameList_.size(); ++i) {
    Component* c = frameList_[i];
    if (c && c->enabled_ && !c->started_) {
      // Set before the hook runs, so the first-frame hook is not called twice for a component. The
      // list size is read live here, unlike in the per-frame loop, which stops at the length taken
      // before it.
      c->started_ = true;
      c->OnFirstFrame();
    }
  }
  // 4. per-frame hooks in creation order; components made now get theirs next frame
  const size_t n = frameList_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = frameList_[i];
    if (c && c->enabled_ && c->started_) c->OnFrame();
  }
  // 5. routines, 6. timed calls, 7. tweens
  ResumeRoutines();
  RunTimedCalls();
  tweens_.Step(time_);
  // 8. end of frame
  EndOfFrame();
  tweens_.FrameEnded();
  inFrame_ = false;
}

void Runtime::EndOfFrame() {
  // Retiring a component or destroying an object can queue more, so both loops run by index to a
  // live end and take the additions in the same pass. An entry whose target has already gone reads
  // as null and is skipped.
  for (size_t i = 0; i < componentDestroyQueue_.size(); ++i) {
    Component* c = componentDestroyQueue_[i].Get();
    if (!c) continue;
    Object& owner = c->Owner();
    Lifecycle::RetireComponent(*c);
    auto& list = owner.components_;
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->get() == c) {
        list.erase(it);
        break;
      }
    }
  }
  componentDestroyQueue_.clear();
  for (size_t i = 0; i < destroyQueue_.size(); ++i) {
    Object* o = destroyQueue_[i].Get();
    if (o) CompleteDestroy(*o);
  }
  destroyQueue_.clear();
  removed_.clear();

  if (pendingScene_) {
    std::string name = std::move(*pendingScene_);
    // Cleared before the switch, so a scene asked for by the hooks of this switch stays pending
    // for the next frame's end.
    pendingScene_.reset();
    if (const Blueprint* bp = content_.Scene(name)) ActivateScene(*bp, name);
  }
  if (background_ && !background_->done_) {
    SceneLoad& load = *background_;
    // With backgroundLoadFrames at 3 the count goes 2, 1, 0, and the load is ready at the third
    // frame end. The switch also needs released_, and done_ is set beforehand so that it happens
    // once.
    if (!load.loaded_ && --load.framesLeft_ <= 0) load.loaded_ = true;
    if (load.loaded_ && load.released_) {
      load.done_ = true;
      ActivateScene(*load.blueprint_, load.name_);
    }
  }

  // Empty slots are squeezed out only here, when no hook loop of Step is using the indexes. Order
  // is kept and each component learns its new index: A, null, B becomes A at 0 and B at 1.
  if (frameListHoles_) {
    size_t w = 0;
    for (Component* c : frameList_) {
      if (!c) continue;
      c->frameIndex_ = w;
      frameList_[w++] = c;
    }
    frameList_.resize(w);
    frameListHoles_ = false;
  }
}

void Runtime::SetFocus(bool hasFocus) {
  // Stored before the hooks run, so they already see the new state. Empty slots and disabled
  // components are passed over.
  focus_ = hasFocus;
  for (size_t i = 0; i < frameList_.size(); ++i) {
    Component* c = frameList_[i];
    if (c && c->enabled_) c->OnFocusChanged(hasFocus);
  }
}

void Runtime::SetPaused(bool paused) {
  paused_ = paused;
  for (size_t i = 0; i < frameList_.size(); ++i) {
    Component* c = frameList_[i];
    if (c && c->enabled_) c->OnPauseChanged(paused);
  }
}

void Runtime::AddClockListener(std::function<void(const FrameTime&)> listener) {
  clockListeners_.push_back(std::move(listener));
}

size_t Runtime::ComponentCount() const {
  // Slots emptied since the last compaction are still in the list, so its size alone would count
  // too many.
  return static_cast<size_t>(std::count_if(frameList_.begin(), frameList_.end(),
                                           [](const Component* c) { return c != nullptr; }));
}

}  // namespace engine
