// Objects: named nodes of the scene tree that carry components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/tracked.h"

namespace engine {

class Component;
class Runtime;
struct Scene;

struct Transform {
  Vec3 localPosition;
  Quat localRotation;
  Vec3 localScale = Vec3::One();
};

// A node of the scene tree. Owned by its parent (or its scene when it is a root); the sibling
// order is the drawing order. Made and destroyed only through the Runtime.
class Object : public Tracked {
 public:
  Object(Runtime& runtime, std::string name);
  ~Object() override;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  bool IsActive() const { return active_; }  // its own flag, whatever its parents say
  bool ActiveInHierarchy() const;            // it and all its ancestors are active
  // Runs enable (and first-time creation) or disable hooks of the subtree as it changes.
  void SetActive(bool active);
  bool IsDestroyPending() const { return destroyPending_; }

  Transform transform;
  Vec3 WorldPosition() const;  // through the parents' transforms
  Vec3 WorldScale() const;     // product of the local scales up the chain

  // Hierarchy
  Object* Parent() const { return parent_; }
  Scene* OwnerScene() const;  // the scene of its root
  size_t ChildCount() const { return children_.size(); }
  Object* Child(size_t index) const { return children_[index].get(); }
  std::vector<Object*> ChildList() const;          // snapshot, safe to iterate while editing
  Object* FindChild(std::string_view name) const;  // direct child by name, first match
  int SiblingIndex() const;
  void SetSiblingIndex(int index);  // clamps to the valid range
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // Moves under a new parent (nullptr: a root of its scene), at the end of its children.
  void SetParent(Object* parent);
  bool IsAncestorOf(const Object* other) const;
  std::string Path() const;  // names from the root, joined by '/'

  // Components
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  template <class T>
  T* Get() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  // First T on this object or its descendants, depth first; inactive ones only when asked.
  template <class T>
  T* GetInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* t = Get<T>()) return t;
    for (const auto& ch : children_) {
      if (T* t = ch->GetInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  // Adds a component; runs its creation and enable hooks at once when the object is active.
  template <class T, class... Args>
  T* Add(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AddComponent(std::move(c));
    return raw;
  }
  Component* AddComponent(std::unique_ptr<Component> component);

  Runtime& Rt() const { return runtime_; }

 private:
  friend class Runtime;
  friend struct Lifecycle;
  friend class Blueprint;

  Runtime& runtime_;
  std::string name_;
  bool active_ = true;
  bool destroyPending_ = false;
  bool keptAcrossScenes_ = false;
  Object* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
