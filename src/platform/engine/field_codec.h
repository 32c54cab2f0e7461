// Reading component fields from content values. One overload per field type; references
// ("#path/in/file" objects and components, "@Path/Of/Template" templates) go through the
// BuildContext of the file being built.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/tracked.h"

namespace engine {

class Blueprint;
class Component;
class Object;
struct MethodInfo;

// Resolves references while a file's objects are being built.
class BuildContext {
 public:
  virtual ~BuildContext() = default;
  // "#a/b" names an object of the same file; sets err when there is none.
  virtual Object* ResolveObject(std::string_view ref, std::string& err) = 0;
  // "@Popups/Mask" names another template; sets err when there is none.
  virtual const Blueprint* ResolveTemplate(std::string_view ref, std::string& err) = 0;
};

// A template reference field.
struct TemplateRef {
  const Blueprint* blueprint = nullptr;
  explicit operator bool() const { return blueprint != nullptr; }
};

// A button's click binding: a registered parameterless method on a component.
struct MethodBinding {
  Ref<Component> target;
  const MethodInfo* method = nullptr;
  void Invoke() const;  // nothing when the target is gone
};

std::string ReadField(const nlohmann::json& j, bool& out, BuildContext&);
std::string ReadField(const nlohmann::json& j, int& out, BuildContext&);
std::string ReadField(const nlohmann::json& j, float& out, BuildContext&);
std::string ReadField(const nlohmann::json& j, double& out, BuildContext&);
std::string ReadField(const nlohmann::json& j, std::string& out, BuildContext&);
std::string ReadField(const nlohmann::json& j, Vec2& out, BuildContext&);
std::string ReadField(const nlohmann::json& j, Vec3& out, BuildContext&);
std::string ReadField(const nlohmann::json& j, Color& out, BuildContext&);
std::string ReadField(const nlohmann::json& j, Ref<Object>& out, BuildContext& ctx);
std::string ReadField(const nlohmann::json& j, TemplateRef& out, BuildContext& ctx);
std::string ReadField(const nlohmann::json& j, MethodBinding& out, BuildContext& ctx);
std::string ReadField(const nlohmann::json& j, nlohmann::json& out, BuildContext&);  // raw data

// Reads an array of exactly n numbers, each within a float's range; `shape` ("[x, y, z]") names
// what was expected in the error.
std::string ReadFloats(const nlohmann::json& j, float* out, size_t n, const char* shape);

// The range a numeric field (each part of a vector field) must lie in, for fields whose
// values feed arithmetic that a wild value would break (positions in the world, sizes).
struct FieldLimits {
  double lo, hi;
};
// Empty when the value lies within the limits, else the reason.
std::string CheckLimits(double v, FieldLimits limits);
std::string CheckLimits(int v, FieldLimits limits);
std::string CheckLimits(float v, FieldLimits limits);
std::string CheckLimits(Vec2 v, FieldLimits limits);
std::string CheckLimits(Vec3 v, FieldLimits limits);

// Finds the component of a referenced object; err names what is missing.
Component* ResolveComponent(const nlohmann::json& j, BuildContext& ctx, std::string& err,
                            Component* (*pick)(Object&), std::type_index type);

template <class T>
requires std::is_enum_v<T> std::string ReadField(const nlohmann::json& j, T& out,
                                                 BuildContext& ctx) {
  int v = 0;
  std::string err = ReadField(j, v, ctx);
  if (err.empty()) out = static_cast<T>(v);
  return err;
}

// A reference to a component of type T on an object of the same file.
template <class T>
requires std::is_base_of_v<Component, T> std::string ReadField(const nlohmann::json& j, Ref<T>& out,
                                                               BuildContext& ctx) {
  std::string err;
  Component* c = ResolveComponent(
      j, ctx, err, [](Object& o) -> Component* { return o.Get<T>(); }, typeid(T));
  if (err.empty()) out.Reset(static_cast<T*>(c));
  return err;
}

// A value that content may leave out (the field then stays empty).
template <class T>
std::string ReadField(const nlohmann::json& j, std::optional<T>& out, BuildContext& ctx) {
  T value{};
  std::string err = ReadField(j, value, ctx);
  if (err.empty()) out = std::move(value);
  return err;
}

template <class T>
std::string ReadField(const nlohmann::json& j, std::vector<T>& out, BuildContext& ctx) {
  if (!j.is_array()) return "expected an array";
  std::vector<T> items(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    std::string err = ReadField(j[i], items[i], ctx);
    if (!err.empty()) return "item " + std::to_string(i) + ": " + err;
  }
  out = std::move(items);
  return {};
}

}  // namespace engine
