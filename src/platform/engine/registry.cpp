/*
 * Looks up component types by name or by C++ type, and finds their fields and methods along the
 * chain of base types. The entries are owned by types_, while byName_ and byType_ hold plain
 * pointers to them, so an entry must keep its address once it is handed out.
 */
#include "platform/engine/registry.h"

namespace engine {

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
  for (const TypeInfo* t = this; t; t = t->base) {
    for (const FieldInfo& f : t->fields) {
      if (f.name == field) return &f;
    }
  }
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view method) const {
  for (const TypeInfo* t = this; t; t = t->base) {
    for (const MethodInfo& m : t->methods) {
      if (m.name == method) return &m;
    }
  }
  return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base) {
    if (t == &other) return true;
  }
  return false;
}

Registry& Registry::Get() {
  // Process-wide: the types are the program's code, registered before any runtime is made and
  // only read by the runtimes after that; no run's state lives here.
  static Registry registry;
  return registry;
}

// A type registered again is reset in place and not reallocated, because other entries may point
// to it as their base. Its old name is dropped first, so a renamed type is no longer found under
// it. Fields, methods and base start out empty again.
TypeInfo& Registry::Slot(std::type_index type, std::string name) {
  if (auto it = byType_.find(type); it != byType_.end()) {
    TypeInfo& info = *it->second;
    byName_.erase(info.name);
    info = TypeInfo{};
    info.type = type;
    info.name = std::move(name);
    byName_[info.name] = &info;
    return info;
  }
  auto info = std::make_unique<TypeInfo>();
  info->type = type;
  info->name = std::move(name);
  TypeInfo* raw = info.get();
  types_.push_back(std::move(info));
  byName_[raw->name] = raw;
  byType_.emplace(type, raw);
  return *raw;
}

const TypeInfo* Registry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

}  // namespace engine
