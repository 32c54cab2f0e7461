#include "platform/voxel/rayd.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace voxel {

namespace {

engine::Vec3 Normalise(engine::Vec3 v) {
  // The length is taken in double so that large components do not overflow their squares.
  double x = v.x, y = v.y, z = v.z;
  double length = std::sqrt(x * x + y * y + z * z);
  if (!(length > 1e-5)) return {};
  return {static_cast<float>(x / length), static_cast<float>(y / length),
          static_cast<float>(z / length)};
}

// A parsed numeric format in the manner of C#'s standard formats: a letter and an optional
// precision. Every formatter below writes with std::to_chars, which never reads the locale.
// Kinds: 'F' fixed, 'N' fixed with thousands groups, 'E' exponential, 'G' general, 'R' round trip.
struct NumberFormat {
  char kind = 'F';
  bool upper = true;  // letter case of the format, used for the exponent's letter
  int precision = 1;  // digits after the point (F, N, E) or significant digits (G); -1 none
};

constexpr int kMaxPrecision = 999;

NumberFormat ParseFormat(std::string_view text) {
  const NumberFormat fallback{};
  if (text.empty()) return fallback;
  char letter = text[0];
  char kind = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
  if (kind != 'F' && kind != 'N' && kind != 'E' && kind != 'G' && kind != 'R') return fallback;
  int precision = -1;
  if (text.size() > 1) {
    std::string_view digits = text.substr(1);
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc{} || end != digits.data() + digits.size() || value < 0 ||
        value > kMaxPrecision || digits[0] == '+' || digits[0] == '-') {
      return fallback;
    }
    precision = value;
  }
  if (kind == 'R') precision = -1;  // C# ignores a precision on "R"
  return {kind, letter == kind, precision};
}

// Rewrites the exponent that to_chars wrote ("e+05", "e-100") as C# writes it: the format's
// letter case, a sign always, and at least minDigits digits.
void FixExponent(std::string& out, size_t start, bool upper, int minDigits) {
  size_t e = out.find('e', start);
  if (e == std::string::npos) return;
  char sign = out[e + 1];
  std::string digits = out.substr(e + 2);
  while (digits.size() > 1 && digits[0] == '0')
    digits.erase(0, 1);
  while (static_cast<int>(digits.size()) < minDigits)
    digits.insert(0, 1, '0');
  out.resize(e);
  out += upper ? 'E' : 'e';
  out += sign;
  out += digits;
}

void InsertGroups(std::string& out, size_t start) {
  size_t digitsBegin = start + (out[start] == '-' ? 1 : 0);
  size_t digitsEnd = out.find('.', digitsBegin);
  if (digitsEnd == std::string::npos) digitsEnd = out.size();
  for (size_t i = digitsEnd; i > digitsBegin + 3; i -= 3)
    out.insert(i - 3, 1, ',');
}

template <typename T>
void AppendChars(std::string& out, T value, auto... how) {
  char buf[64];
  auto result = std::to_chars(buf, buf + sizeof buf, value, how...);
  if (result.ec == std::errc{}) {
    out.append(buf, result.ptr);
    return;
  }
  // Fixed notation of a large value with a large precision: grow until it fits.
  std::string big(4096, '\0');
  for (;;) {
    result = std::to_chars(big.data(), big.data() + big.size(), value, how...);
    if (result.ec == std::errc{}) break;
    big.resize(big.size() * 2);
  }
  out.append(big.data(), result.ptr);
}

// Appends one component; T is float or double so that shortest forms use the type's own digits.
template <typename T>
void AppendNumber(std::string& out, T value, const NumberFormat& format) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-Infinity" : "Infinity";
    return;
  }
  size_t start = out.size();
  switch (format.kind) {
    case 'F':
    case 'N':
      AppendChars(out, value, std::chars_format::fixed,
                  format.precision < 0 ? 2 : format.precision);
      if (format.kind == 'N') InsertGroups(out, start);
      return;
    case 'E':
      AppendChars(out, value, std::chars_format::scientific,
                  format.precision < 0 ? 6 : format.precision);
      FixExponent(out, start, format.upper, 3);
      return;
    default: {  // 'G' and 'R'
      if (format.precision > 0) {
        AppendChars(out, value, std::chars_format::general, format.precision);
        FixExponent(out, start, format.upper, 2);
        return;
      }
      // Shortest round-trip digits, in exponential form from the type's precision on.
      constexpr int kSwitch = sizeof(T) == sizeof(float) ? 7 : 15;
      AppendChars(out, value, std::chars_format::scientific);
      size_t e = out.find('e', start);
      int exponent = 0;
      std::from_chars(out.data() + e + 2, out.data() + out.size(), exponent);
      if (out[e + 1] == '-') exponent = -exponent;
      if (exponent > -5 && exponent < kSwitch) {
        out.resize(start);
        AppendChars(out, value, std::chars_format::fixed);
      } else {
        FixExponent(out, start, format.upper, 2);
      }
      return;
    }
  }
}

template <typename V>
void AppendVector(std::string& out, V v, const NumberFormat& format) {
  out += '(';
  AppendNumber(out, v.x, format);
  out += ", ";
  AppendNumber(out, v.y, format);
  out += ", ";
  AppendNumber(out, v.z, format);
  out += ')';
}

}  // namespace

Rayd::Rayd(engine::Vec3d origin, engine::Vec3 direction) : m_Origin(origin) {
  set_direction(direction);
}

Rayd Rayd::FromSceneRay(engine::Vec3 origin, engine::Vec3 direction, engine::Vec3d pivot) {
  engine::Vec3d world{static_cast<double>(origin.x) + pivot.x, static_cast<double>(origin.y),
                      static_cast<double>(origin.z) + pivot.z};
  return Rayd(world, direction);
}

void Rayd::set_direction(engine::Vec3 direction) {
  m_Direction = Normalise(direction);
  // A zero component gives an infinity of its sign, which Intersects relies on.
  m_InverseDirection = {1.0 / static_cast<double>(m_Direction.x),
                        1.0 / static_cast<double>(m_Direction.y),
                        1.0 / static_cast<double>(m_Direction.z)};
}

engine::Vec3d Rayd::GetPoint(float distance) const {
  engine::Vec3 offset = m_Direction * distance;
  return m_Origin + engine::Vec3d{offset.x, offset.y, offset.z};
}

std::string Rayd::ToString() const {
  return ToString("F1");
}

std::string Rayd::ToString(std::string_view format) const {
  NumberFormat parsed = ParseFormat(format);
  std::string out = "Origin: ";
  AppendVector(out, m_Origin, parsed);
  out += ", Dir: ";
  AppendVector(out, m_Direction, parsed);
  return out;
}

}  // namespace voxel
