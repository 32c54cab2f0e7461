// Lifetime tracking for runtime-owned things, and the weak reference that reads as empty once
// its target is gone.
#pragma once

#include <memory>

namespace engine {

// Base of everything a weak reference can point at (objects, components). The runtime ends
// the lifetime when it completes a destruction; every Ref to it then reads as empty.
class Tracked {
 public:
  Tracked() = default;
  Tracked(const Tracked&) : life_(std::make_shared<char>(0)) {}  // a copy is a new thing
  Tracked& operator=(const Tracked&) { return *this; }
  virtual ~Tracked() = default;

  std::weak_ptr<char> Watch() const { return life_; }  // token that expires with this thing
  bool Alive() const { return life_ != nullptr; }      // false once the lifetime has ended

 protected:
  void EndLife() { life_.reset(); }

 private:
  std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

// Non-owning reference to an object or component. Never dangles: reads as empty (nullptr)
// once the target's destruction has completed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Reset(target); }  // NOLINT: implicit on purpose, like a pointer

  void Reset(T* target = nullptr) {
    ptr_ = target;
    life_ = target ? static_cast<const Tracked*>(target)->Watch() : std::weak_ptr<char>{};
  }
  T* Get() const { return life_.expired() ? nullptr : ptr_; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const T* other) const { return Get() == other; }
  bool operator==(const Ref& other) const { return Get() == other.Get(); }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<char> life_;
};

}  // namespace engine
