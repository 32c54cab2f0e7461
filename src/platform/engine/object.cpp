/*
 * Maintains the scene tree: ownership of children, sibling order, world transforms and the moments
 * at which activation hooks run. Each node sits in exactly one owning list, its parent's children
 * or its scene's roots, and only a root uses its own scene pointer. Changes to the tree or to the
 * active flag compare the hierarchy state before and after, and call Lifecycle only when it really
 * flips.
 */
#include "platform/engine/object.h"

#include <algorithm>

#include "platform/engine/component.h"
#include "platform/engine/lifecycle.h"
#include "platform/engine/registry.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scene.h"

namespace engine {

Object::Object(Runtime& runtime, std::string name) : runtime_(runtime), name_(std::move(name)) {}

Object::~Object() = default;

bool Object::ActiveInHierarchy() const {
  for (const Object* o = this; o; o = o->parent_) {
    if (!o->active_) return false;
  }
  return true;
}

void Object::SetActive(bool active) {
  if (active_ == active) return;
  // Under an inactive parent both states are false, so only the flag changes and no hooks run.
  bool was = ActiveInHierarchy();
  active_ = active;
  bool now = ActiveInHierarchy();
  if (!was && now) {
    Lifecycle::Activate(*this);
  } else if (was && !now) {
    Lifecycle::Deactivate(*this);
  }
}

Vec3 Object::WorldPosition() const {
  Vec3 p = transform.localPosition;
  // Climbs one parent at a time, applying scale, rotation, then translation. A child at (1,0,0)
  // under an unrotated parent at (5,0,0) with scale 2 ends at (7,0,0).
  for (const Object* o = parent_; o; o = o->parent_) {
    const Transform& t = o->transform;
    Vec3 scaled{p.x * t.localScale.x, p.y * t.localScale.y, p.z * t.localScale.z};
    p = t.localRotation.Rotate(scaled) + t.localPosition;
  }
  return p;
}

Vec3 Object::WorldScale() const {
  // Multiplies per axis and ignores rotations between the levels.
  Vec3 s = transform.localScale;
  for (const Object* o = parent_; o; o = o->parent_) {
    s = {s.x * o->transform.localScale.x, s.y * o->transform.localScale.y,
         s.z * o->transform.localScale.z};
  }
  return s;
}

Scene* Object::OwnerScene() const {
  const Object* root = this;
  // Goes up to the root because SetParent clears the scene pointer of an object placed under a
  // parent.
  while (root->parent_)
    root = root->parent_;
  return root->scene_;
}

std::vector<Object*> Object::ChildList() const {
  std::vector<Object*> list;
  list.reserve(children_.size());
  for (const auto& c : children_)
    list.push_back(c.get());
  return list;
}

Object* Object::FindChild(std::string_view name) const {
  for (const auto& c : children_) {
    if (c->name_ == name) return c.get();
  }
  return nullptr;
}

int Object::SiblingIndex() const {
  const auto* list = parent_ ? &parent_->children_ : scene_ ? &scene_->roots : nullptr;
  if (!list) return 0;
  for (size_t i = 0; i < list->size(); ++i) {
    if ((*list)[i].get() == this) return static_cast<int>(i);
  }
  return 0;
}

void Object::SetSiblingIndex(int index) {
  auto* list = parent_ ? &parent_->children_ : scene_ ? &scene_->roots : nullptr;
  if (!list || list->empty()) return;
  int from = SiblingIndex();
  int last = static_cast<int>(list->size()) - 1;
  // The target is the index after removal: moving A from 0 to 2 in A, B, C, D gives B, C, A, D.
  int to = std::clamp(index, 0, last);
  if (from == to) return;
  auto owned = std::move((*list)[static_cast<size_t>(from)]);
  list->erase(list->begin() + from);
  list->insert(list->begin() + to, std::move(owned));
}

void Object::SetAsLastSibling() {
  // Relies on SetSiblingIndex clamping this oversized index to the last place.
  SetSiblingIndex(1 << 30);
}

bool Object::IsAncestorOf(const Object* other) const {
  for (const Object* o = other ? other->parent_ : nullptr; o; o = o->parent_) {
    if (o == this) return true;
  }
  return false;
}

void Object::SetParent(Object* parent) {
  // Refusing itself and its descendants keeps the tree free of cycles; an unchanged parent also
  // keeps the sibling position.
  if (parent == parent_ || parent == this || (parent && IsAncestorOf(parent))) return;
  bool was = ActiveInHierarchy();
  // The scene an object lands in as a root is the scene of its old root.
  Object* oldRoot = this;
  while (oldRoot->parent_)
    oldRoot = oldRoot->parent_;
  Scene* scene = oldRoot->scene_;
  // Holds the object while it is in neither list; without it, erasing the old slot would destroy
  // the object.
  std::unique_ptr<Object> owned;
  auto& from = parent_ ? parent_->children_ : scene_->roots;
  for (auto it = from.begin(); it != from.end(); ++it) {
    if (it->get() == this) {
      owned = std::move(*it);
      from.erase(it);
      break;
    }
  }
  if (!owned) return;
  if (parent) {
    parent_ = parent;
    scene_ = nullptr;
    parent->children_.push_back(std::move(owned));
  } else {
    parent_ = nullptr;
    scene_ = scene;
    scene->roots.push_back(std::move(owned));
  }
  // Hooks run after the move is complete, so they see the new parent and scene.
  bool now = ActiveInHierarchy();
  if (!was && now) {
    Lifecycle::Activate(*this);
  } else if (was && !now) {
    Lifecycle::Deactivate(*this);
  }
}

std::string Object::Path() const {
  std::string path = name_;
  for (const Object* o = parent_; o; o = o->parent_)
    path = o->name_ + "/" + path;
  return path;
}

Component* Object::AddComponent(std::unique_ptr<Component> component) {
  Component* c = component.get();
  // The owner must be set before activation, which reaches the object and runtime through it.
  c->owner_ = this;
  // Looks up the dynamic type, but keeps a type that was already assigned.
  if (!c->type_) c->type_ = Registry::Get().Find(std::type_index(typeid(*c)));
  components_.push_back(std::move(component));
  if (ActiveInHierarchy()) Lifecycle::ActivateComponent(*c);
  return c;
}

}  // namespace engine
