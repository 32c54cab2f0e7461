/*
 * Converts the JSON value of a component field into its C++ type, with one ReadField overload per
 * type. An empty result means success; otherwise the text says what was expected, and out keeps
 * its former value. Plain values need only the JSON, while object, template and method references
 * are looked up through the BuildContext of the running build. MethodBinding::Invoke later calls
 * the method found here.
 */
#include "platform/engine/field_codec.h"

#include <cmath>
#include <limits>

#include "platform/engine/component.h"
#include "platform/engine/registry.h"

namespace engine {

using nlohmann::json;

std::string ReadField(const json& j, bool& out, BuildContext&) {
  if (!j.is_boolean()) return "expected true or false";
  out = j.get<bool>();
  return {};
}

std::string ReadField(const json& j, int& out, BuildContext&) {
  // A number written as 3.0 parses as floating point and is refused.
  if (!j.is_number_integer()) return "expected a whole number";
  // Read at 64 bits first, so that 3000000000 is seen to exceed int instead of being cut down to
  // another number.
  int64_t v = j.get<int64_t>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
    return "number out of range";
  }
  out = static_cast<int>(v);
  return {};
}

std::string ReadField(const json& j, float& out, BuildContext&) {
  if (!j.is_number()) return "expected a number";
  out = j.get<float>();
  return {};
}

std::string ReadField(const json& j, double& out, BuildContext&) {
  if (!j.is_number()) return "expected a number";
  out = j.get<double>();
  return {};
}

std::string ReadField(const json& j, std::string& out, BuildContext&) {
  if (!j.is_string()) return "expected a text";
  out = j.get<std::string>();
  return {};
}

namespace {
// Returns -1 for anything that is not a hex digit, which lets the colour reader refuse it.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads exactly n numbers. It may have written some of them before it meets a bad entry, so
// callers pass a local array and copy it only on success.
std::string Numbers(const json& j, float* out, size_t n, const char* shape) {
  if (!j.is_array() || j.size() != n) return std::string("expected ") + shape;
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) return std::string("expected ") + shape;
    out[i] = j[i].get<float>();
  }
  return {};
}
}  // namespace

std::string ReadField(const json& j, Vec2& out, BuildContext&) {
  float v[2];
  std::string err = Numbers(j, v, 2, "[x, y]");
  if (err.empty()) out = {v[0], v[1]};
  return err;
}

std::string ReadField(const json& j, Vec3& out, BuildContext&) {
  float v[3];
  std::string err = Numbers(j, v, 3, "[x, y, z]");
  if (err.empty()) out = {v[0], v[1], v[2]};
  return err;
}

std::string ReadField(const json& j, Color& out, BuildContext&) {
  // [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return "expected \"#RRGGBB[AA]\"";
    // Every digit checked: a parse that stops early (or takes a sign) would give another colour.
    uint32_t v = 0;
    for (size_t i = 1; i < s.size(); ++i) {
      int d = HexDigit(s[i]);
      if (d < 0) return "expected \"#RRGGBB[AA]\"";
      v = (v << 4) | static_cast<uint32_t>(d);
    }
    // Adds full alpha so both lengths end up as RRGGBBAA. "#FF8000" gives 0xFF8000, then
    // 0xFF8000FF, which unpacks to red 1, green 128/255 (about 0.5), blue 0 and alpha 1.
    if (s.size() == 7) v = (v << 8) | 0xFF;
    out = {((v >> 24) & 0xFF) / 255.0f, ((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f,
           (v & 0xFF) / 255.0f};
    return {};
  }
  if (j.is_array() && j.size() == 3) {
    float v[3];
    std::string err = Numbers(j, v, 3, "[r, g, b]");
    if (err.empty()) out = {v[0], v[1], v[2], 1};
    return err;
  }
  // Every other shape lands here, so a value of the wrong kind or length gets the four-number
  // message.
  float v[4];
  std::string err = Numbers(j, v, 4, "[r, g, b, a]");
  if (err.empty()) out = {v[0], v[1], v[2], v[3]};
  return err;
}

std::string ReadField(const json& j, Ref<Object>& out, BuildContext& ctx) {
  // Null is a valid value that clears the reference, unlike a path that finds nothing, which is an
  // error.
  if (j.is_null()) {
    out.Reset();
    return {};
  }
  if (!j.is_string()) return "expected an object reference \"#path\"";
  std::string err;
  Object* o = ctx.ResolveObject(j.get<std::string>(), err);
  if (!o) return err;
  out.Reset(o);
  return {};
}

std::string ReadField(const json& j, TemplateRef& out, BuildContext& ctx) {
  if (j.is_null()) {
    out = {};
    return {};
  }
  if (!j.is_string()) return "expected a template reference \"@path\"";
  std::string err;
  const Blueprint* bp = ctx.ResolveTemplate(j.get<std::string>(), err);
  if (!bp) return err;
  out.blueprint = bp;
  return {};
}

std::string ReadField(const json& j, json& out, BuildContext&) {
  out = j;
  return {};
}

// A nullptr result has two meanings: with err empty the JSON was null, with err set the lookup
// failed. Callers must check err to tell them apart. The pick function does the search for the
// wanted type; the type index serves only to name it in the message.
Component* ResolveComponent(const json& j, BuildContext& ctx, std::string& err,
                            Component* (*pick)(Object&), std::type_index type) {
  if (j.is_null()) return nullptr;
  if (!j.is_string()) {
    err = "expected a component reference \"#path\"";
    return nullptr;
  }
  Object* o = ctx.ResolveObject(j.get<std::string>(), err);
  if (!o) return nullptr;
  Component* c = pick(*o);
  if (!c) {
    const TypeInfo* info = Registry::Get().Find(type);
    err = "object '" + j.get<std::string>() + "' has no " +
          (info ? info->name : std::string("such")) + " component";
  }
  return c;
}

// Null is not accepted here, unlike for object and template references.
std::string ReadField(const json& j, MethodBinding& out, BuildContext& ctx) {
  // "#path:Type.Method" or {"target": "#path", "method": "Type.Method"}
  std::string target, method;
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    // Splits at the last colon, so an object name may contain one: "#A:B:Popup.Close" gives target
    // "#A:B" and method "Popup.Close".
    size_t colon = s.rfind(':');
    if (colon == std::string::npos) return "expected \"#path:Type.Method\"";
    target = s.substr(0, colon);
    method = s.substr(colon + 1);
  } else if (j.is_object() && j.contains("target") && j.contains("method") &&
             j["target"].is_string() && j["method"].is_string()) {
    target = j["target"].get<std::string>();
    method = j["method"].get<std::string>();
  } else {
    return "expected \"#path:Type.Method\"";
  }
  size_t dot = method.find('.');
  if (dot == std::string::npos) return "expected Type.Method in '" + method + "'";
  std::string typeName = method.substr(0, dot);
  std::string methodName = method.substr(dot + 1);
  const TypeInfo* type = Registry::Get().Find(typeName);
  if (!type) return "unknown component type '" + typeName + "'";
  // The method is looked up on the type named in the text, not on the type of the component found
  // later.
  const MethodInfo* info = type->FindMethod(methodName);
  if (!info) return "'" + typeName + "' has no method '" + methodName + "'";
  std::string err;
  Object* o = ctx.ResolveObject(target, err);
  if (!o) return err;
  for (const auto& c : o->Components()) {
    // IsA also accepts derived types, so a binding may name a base type. If several components
    // match, the first one on the object is used.
    if (c->Type() && c->Type()->IsA(*type)) {
      out.target.Reset(c.get());
      out.method = info;
      return {};
    }
  }
  return "object '" + target + "' has no " + typeName + " component";
}

// Does nothing when the target is null or no method was bound, so an unset binding can be invoked.
void MethodBinding::Invoke() const {
  if (Component* c = target.Get(); c && method) method->call(*c);
}

}  // namespace engine
