// Small value types shared by every layer: vectors, rotations and colours.
#pragma once

#include <cmath>

namespace engine {

struct Vec2 {
  float x = 0, y = 0;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  // Compares components exactly, without a tolerance; a NaN component makes a vector unequal even
  // to itself.
  friend bool operator==(Vec2, Vec2) = default;
};

// Single-precision position, direction or scale in scene space.
struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend Vec3 operator*(float s, Vec3 a) { return a * s; }
  friend Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
  Vec3& operator+=(Vec3 b) { return *this = *this + b; }
  Vec3& operator-=(Vec3 b) { return *this = *this - b; }
  friend bool operator==(Vec3, Vec3) = default;
  float Dot(Vec3 b) const { return x * b.x + y * b.y + z * b.z; }
  // Follows the right-hand rule: (1,0,0) cross (0,1,0) gives (0,0,1). Swapping the operands flips
  // the sign.
  Vec3 Cross(Vec3 b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
  float SqrLength() const { return Dot(*this); }
  float Length() const { return std::sqrt(SqrLength()); }
  Vec3 Normalized() const {  // zero stays zero
    float l = Length();
    // The threshold avoids dividing by a length so close to zero that the result would be
    // meaningless.
    return l > 1e-12f ? *this / l : Vec3{};
  }
  static constexpr Vec3 One() { return {1, 1, 1}; }
  static constexpr Vec3 Zero() { return {0, 0, 0}; }
};

// Double-precision world coordinates of the voxel world.
struct Vec3d {
  // A float has 24 significant bits and stops representing every whole number above 16777216;
  // doubles keep fractions at such distances.
  double x = 0, y = 0, z = 0;
  friend Vec3d operator+(Vec3d a, Vec3d b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3d operator-(Vec3d a, Vec3d b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3d operator*(Vec3d a, double s) { return {a.x * s, a.y * s, a.z * s}; }
  friend bool operator==(Vec3d, Vec3d) = default;
  double Dot(Vec3d b) const { return x * b.x + y * b.y + z * b.z; }
  double SqrLength() const { return Dot(*this); }
  double Length() const { return std::sqrt(SqrLength()); }
};

// Unit quaternion rotation.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  // Compares components, not rotations: q and -q turn a vector the same way but are unequal here.
  friend bool operator==(Quat, Quat) = default;
  // The order matters: (a * b).Rotate(v) equals a.Rotate(b.Rotate(v)), so b is applied first.
  friend Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  // Expands q * v * inverse(q) into two cross products, which holds only for a unit quaternion. A
  // quarter turn about +y has y = w = 0.7071; for v = (0,0,1), t is (1.414,0,0), and the sum
  // (0,0,1) + (1,0,0) + (0,0,-1) gives (1,0,0).
  Vec3 Rotate(Vec3 v) const {
    Vec3 q{x, y, z};
    Vec3 t = q.Cross(v) * 2.0f;
    return v + t * w + q.Cross(t);
  }
  // Quaternions store the half angle. The axis may have any non-zero length, since it is
  // normalized first.
  static Quat AxisAngle(Vec3 axis, float radians) {
    Vec3 a = axis.Normalized() * std::sin(radians * 0.5f);
    return {a.x, a.y, a.z, std::cos(radians * 0.5f)};
  }
  // Yaw about +y, then pitch about the local x axis, both in degrees.
  static Quat YawPitch(float yawDeg, float pitchDeg) {
    constexpr float kRad = 3.14159265358979f / 180.0f;
    // The pitch factor stands on the right and so acts first. With yaw 0, a pitch of +90 turns +z
    // to -y.
    return AxisAngle({0, 1, 0}, yawDeg * kRad) * AxisAngle({1, 0, 0}, pitchDeg * kRad);
  }
};

// Linear RGBA colour, each channel 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(Color, Color) = default;
};

// t is not limited to 0..1: Lerp(0, 10, 1.5) extrapolates to 15.
inline float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
  return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}

}  // namespace engine
