/*
 * Converts JSON values into typed component fields and checks numeric ones against limits. Each
 * reader returns an empty string on success or the reason for refusal, and a refused value leaves
 * the ReadField target as it was. Object and template references are resolved through the
 * BuildContext, while component types and methods are looked up in the Registry. Limits are a
 * separate step on a value already read.
 */
#include "platform/engine/field_codec.h"

#include <cmath>
#include <cstdio>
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

namespace {

// As many digits as a double's whole numbers need, or the few a float holds.
std::string Number(double v, int digits = 17) {
  // With 17 digits 2147483647 prints in full, where the default precision of %g would give
  // 2.14748e+09. The longest double at that precision takes 24 characters, so the buffer has room
  // to spare.
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*g", digits, v);
  return buf;
}

std::string Beyond(const std::string& value, double lo, double hi) {
  return value + " is out of range (" + Number(lo) + " to " + Number(hi) + ")";
}

// A content number as a float: one beyond a float's range has no float value at all.
std::string ToFloat(const json& j, float& out) {
  if (!j.is_number()) return "expected a number";
  const double v = j.get<double>();
  constexpr double kMax = std::numeric_limits<float>::max();
  // Written as a negated comparison so that NaN, which fails every ordering test, is refused too.
  if (!(std::fabs(v) <= kMax)) return Beyond(j.dump(), -kMax, kMax);
  out = static_cast<float>(v);
  return {};
}

}  // namespace

std::string ReadField(const json& j, int& out, BuildContext&) {
  constexpr int kLo = std::numeric_limits<int>::min(), kHi = std::numeric_limits<int>::max();
  // Whole numbers past int64 arrive unsigned (they would read back negative) or, past uint64,
  // as floats; either is out of range rather than of the wrong kind.
  if (j.is_number_float()) {
    const double d = j.get<double>();
    // So 1e20 is reported as out of range, while 1.5 gets the other message. 3.0 gets it as well:
    // a number stored as a float is refused even when its value is whole.
    if (std::trunc(d) == d && (d < kLo || d > kHi)) return Beyond(j.dump(), kLo, kHi);
    return "expected a whole number";
  }
  if (!j.is_number_integer()) return "expected a whole number";
  // is_number_integer is also true for unsigned values, so this test has to come before the signed
  // read. 3000000000 stops here; -3000000000 is signed and is caught by the range check below.
  if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t{kHi}) {
    return Beyond(j.dump(), kLo, kHi);
  }
  const int64_t v = j.get<int64_t>();
  if (v < kLo || v > kHi) return Beyond(j.dump(), kLo, kHi);
  out = static_cast<int>(v);
  return {};
}

std::string ReadField(const json& j, float& out, BuildContext&) {
  return ToFloat(j, out);
}

std::string ReadField(const json& j, double& out, BuildContext&) {
  if (!j.is_number()) return "expected a number";
  // Takes integers as well as floats; a whole number beyond 2^53 may be rounded to the nearest
  // double.
  out = j.get<double>();
  return {};
}

std::string CheckLimits(double v, FieldLimits limits) {
  // Both ends are inclusive, and NaN fails the test and is reported as out of range.
  if (v >= limits.lo && v <= limits.hi) return {};
  return Beyond(Number(v), limits.lo, limits.hi);
}

std::string CheckLimits(int v, FieldLimits limits) {
  if (v >= limits.lo && v <= limits.hi) return {};
  return Beyond(std::to_string(v), limits.lo, limits.hi);
}

std::string CheckLimits(float v, FieldLimits limits) {
  if (v >= limits.lo && v <= limits.hi) return {};
  // Seven digits hide the noise of widening a float: 0.1f prints as 0.1 and not as
  // 0.10000000149011612.
  return Beyond(Number(v, 7), limits.lo, limits.hi);
}

namespace {
// Stops at the first part outside the limits and names it by index, so a bad z of a Vec3 is "item
// 2".
std::string CheckParts(const float* parts, size_t n, FieldLimits limits) {
  for (size_t i = 0; i < n; ++i) {
    if (std::string err = CheckLimits(parts[i], limits); !err.empty()) {
      return "item " + std::to_string(i) + ": " + err;
    }
  }
  return {};
}
}  // namespace

std::string CheckLimits(Vec2 v, FieldLimits limits) {
  const float parts[] = {v.x, v.y};
  return CheckParts(parts, 2, limits);
}

std::string CheckLimits(Vec3 v, FieldLimits limits) {
  const float parts[] = {v.x, v.y, v.z};
  return CheckParts(parts, 3, limits);
}

std::string ReadField(const json& j, std::string& out, BuildContext&) {
  if (!j.is_string()) return "expected a text";
  out = j.get<std::string>();
  return {};
}

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Writes each number to out as it goes, so a failure midway leaves the earlier items changed. The
// callers here pass a local array and copy it only on success. A wrong size or kind is answered
// with the whole shape, a number too large for a float with its index.
std::string ReadFloats(const json& j, float* out, size_t n, const char* shape) {
  if (!j.is_array() || j.size() != n) return std::string("expected ") + shape;
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) return std::string("expected ") + shape;
    if (std::string err = ToFloat(j[i], out[i]); !err.empty()) {
      return "item " + std::to_string(i) + ": " + err;
    }
  }
  return {};
}

std::string ReadField(const json& j, Vec2& out, BuildContext&) {
  float v[2];
  std::string err = ReadFloats(j, v, 2, "[x, y]");
  if (err.empty()) out = {v[0], v[1]};
  return err;
}

std::string ReadField(const json& j, Vec3& out, BuildContext&) {
  float v[3];
  std::string err = ReadFloats(j, v, 3, "[x, y, z]");
  if (err.empty()) out = {v[0], v[1], v[2]};
  return err;
}

std::string ReadField(const json& j, Color& out, BuildContext&) {
  // [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    // The size is tested first, so s[0] is never read from an empty text.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return "expected \"#RRGGBB[AA]\"";
    // Every digit checked: a parse that stops early (or takes a sign) would give another colour.
    uint32_t v = 0;
    for (size_t i = 1; i < s.size(); ++i) {
      int d = HexDigit(s[i]);
      if (d < 0) return "expected \"#RRGGBB[AA]\"";
      v = (v << 4) | static_cast<uint32_t>(d);
    }
    // Six digits carry no alpha, so an opaque one is appended: "#FF8000" gives 0xFF8000FF, which
    // unpacks to red 1, green 128/255, blue 0 and alpha 1.
    if (s.size() == 7) v = (v << 8) | 0xFF;
    out = {((v >> 24) & 0xFF) / 255.0f, ((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f,
           (v & 0xFF) / 255.0f};
    return {};
  }
  if (j.is_array() && j.size() == 3) {
    float v[3];
    std::string err = ReadFloats(j, v, 3, "[r, g, b]");
    if (err.empty()) out = {v[0], v[1], v[2], 1};
    return err;
  }
  // Anything that is neither a text nor an array of three ends here, so a wrong kind or length is
  // reported as "[r, g, b, a]".
  float v[4];
  std::string err = ReadFloats(j, v, 4, "[r, g, b, a]");
  if (err.empty()) out = {v[0], v[1], v[2], v[3]};
  return err;
}

std::string ReadField(const json& j, Ref<Object>& out, BuildContext& ctx) {
  // Null is a valid value that clears the reference, unlike a path that does not resolve, which is
  // an error.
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
  // Only the pointer is kept, so the blueprint must outlive the field.
  out.blueprint = bp;
  return {};
}

std::string ReadField(const json& j, json& out, BuildContext&) {
  // Any JSON value is accepted, and null is stored as a value like the rest.
  out = j;
  return {};
}

// Returns nullptr both for a null reference, with err left empty, and for a failure, with err set;
// callers must therefore judge by err and not by the pointer. `pick` does the typed lookup, so
// this body need not be a template, and `type` serves only to name the component in the message.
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

std::string ReadField(const json& j, MethodBinding& out, BuildContext& ctx) {
  // "#path:Type.Method" or {"target": "#path", "method": "Type.Method"}
  std::string target, method;
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    // Splits at the last colon, so an object name may contain one: "#A:B:Button.Press" gives
    // target "#A:B" and method "Button.Press".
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
  // The type name ends at the first dot, and whatever follows is looked up as the method name.
  size_t dot = method.find('.');
  if (dot == std::string::npos) return "expected Type.Method in '" + method + "'";
  std::string typeName = method.substr(0, dot);
  std::string methodName = method.substr(dot + 1);
  const TypeInfo* type = Registry::Get().Find(typeName);
  if (!type) return "unknown component type '" + typeName + "'";
  const MethodInfo* info = type->FindMethod(methodName);
  if (!info) return "'" + typeName + "' has no method '" + methodName + "'";
  std::string err;
  Object* o = ctx.ResolveObject(target, err);
  if (!o) return err;
  for (const auto& c : o->Components()) {
    // Components without a registered type are skipped, and the first one that passes IsA is
    // bound, even if the object has several.
    if (c->Type() && c->Type()->IsA(*type)) {
      out.target.Reset(c.get());
      out.method = info;
      return {};
    }
  }
  return "object '" + target + "' has no " + typeName + " component";
}

void MethodBinding::Invoke() const {
  // The method is tested as well as the target, so a binding that was never filled in does
  // nothing.
  if (Component* c = target.Get(); c && method) method->call(*c);
}

}  // namespace engine
