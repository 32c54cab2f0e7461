// The component registry: type names, fields settable from content and parameterless methods
// callable by name (button bindings, timed calls).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/component.h"
#include "platform/engine/field_codec.h"

namespace engine {

struct FieldInfo {
  std::string name;
  // Sets the field from a content value; returns an error text, empty on success.
  std::function<std::string(Component&, const nlohmann::json&, BuildContext&)> set;
};

struct MethodInfo {
  std::string name;
  std::function<void(Component&)> call;
};

struct TypeInfo {
  std::string name;
  const TypeInfo* base = nullptr;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> make;  // empty for abstract types
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;

  const FieldInfo* FindField(std::string_view field) const;     // own, then the base's
  const MethodInfo* FindMethod(std::string_view method) const;  // own, then the base's
  bool IsA(const TypeInfo& other) const;                        // same type or derived from it
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class B>
  TypeBuilder& Base();  // B must be registered first
  template <class M>
  TypeBuilder& Field(std::string name, M T::*member) {
    info_.fields.push_back(
        {std::move(name), [member](Component& c, const nlohmann::json& j, BuildContext& ctx) {
           return ReadField(j, static_cast<T&>(c).*member, ctx);
         }});
    return *this;
  }
  // The same for a numeric field whose content value must lie within `limits`; one outside
  // them is refused and the field keeps its value.
  template <class M>
  TypeBuilder& Field(std::string name, M T::*member, FieldLimits limits) {
    info_.fields.push_back({std::move(name), [member, limits](Component& c, const nlohmann::json& j,
                                                              BuildContext& ctx) {
                              M value = static_cast<T&>(c).*member;
                              std::string err = ReadField(j, value, ctx);
                              if (err.empty()) err = CheckLimits(value, limits);
                              if (err.empty()) static_cast<T&>(c).*member = value;
                              return err;
                            }});
    return *this;
  }
  TypeBuilder& Method(std::string name, void (T::*method)()) {
    info_.methods.push_back(
        {std::move(name), [method](Component& c) { (static_cast<T&>(c).*method)(); }});
    return *this;
  }

 private:
  TypeInfo& info_;
};

// Process-wide: component types are the same for every runtime.
class Registry {
 public:
  static Registry& Get();

  // Registers (or re-registers) T under `name`. T must derive from Component.
  template <class T>
  TypeBuilder<T> Add(std::string name) {
    TypeInfo& info = Slot(std::type_index(typeid(T)), std::move(name));
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
      info.make = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    }
    return TypeBuilder<T>(info);
  }
  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index type) const;
  template <class T>
  const TypeInfo* Find() const {
    return Find(std::type_index(typeid(T)));
  }

 private:
  TypeInfo& Slot(std::type_index type, std::string name);
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::string, TypeInfo*> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
};

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
  static_assert(std::is_base_of_v<B, T>);
  info_.base = Registry::Get().Find<B>();
  return *this;
}

}  // namespace engine
