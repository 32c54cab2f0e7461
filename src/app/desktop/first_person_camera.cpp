/*
 * Derives view axes and column-major matrices from a position and two angles. Turn and Move change
 * the state; Forward, Right and View compute afresh from it.
 */
#include "app/desktop/first_person_camera.h"

#include <algorithm>
#include <cmath>

namespace desktop {
namespace {

constexpr float kRadians = 3.14159265358979f / 180.0f;

}  // namespace

// Row r of column c sits at c * 4 + r. The product applies b first, then a.
Mat4 Multiply(const Mat4& a, const Mat4& b) {
  Mat4 m{};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float sum = 0;
      for (int k = 0; k < 4; ++k)
        sum += a[k * 4 + r] * b[c * 4 + k];
      m[c * 4 + r] = sum;
    }
  return m;
}

Mat4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
  float f = 1.0f / std::tan(fovYDegrees * kRadians / 2);
  Mat4 m{};
  m[0] = f / aspect;
  m[5] = f;
  m[10] = (farZ + nearZ) / (nearZ - farZ);
  // Puts -z into w, so after the divide z = -nearZ lands on -1 and z = -farZ on 1.
  m[11] = -1;
  m[14] = 2 * farZ * nearZ / (nearZ - farZ);
  return m;
}

engine::Vec3 FirstPersonCamera::Forward() const {
  float y = yawDegrees * kRadians, p = pitchDegrees * kRadians;
  return {std::sin(y) * std::cos(p), std::sin(p), -std::cos(y) * std::cos(p)};
}

engine::Vec3 FirstPersonCamera::Right() const {
  float y = yawDegrees * kRadians;
  return {std::cos(y), 0, std::sin(y)};
}

void FirstPersonCamera::Turn(float dxPixels, float dyPixels, float degreesPerPixel) {
  // Yaw wraps: 350 plus 100 pixels at 0.15 is 365, stored as 5.
  yawDegrees = std::fmod(yawDegrees + dxPixels * degreesPerPixel, 360.0f);
  pitchDegrees = std::clamp(pitchDegrees - dyPixels * degreesPerPixel, -89.0f, 89.0f);
}

void FirstPersonCamera::Move(engine::Vec3 local, double distance) {
  float y = yawDegrees * kRadians;
  engine::Vec3 ahead{std::sin(y), 0, -std::cos(y)};
  engine::Vec3 d = Right() * local.x + engine::Vec3{0, 1, 0} * local.y + ahead * local.z;
  // Normalised so that a diagonal covers `distance` too, not 1.4 times it.
  d = d.Normalized();
  position = position + engine::Vec3d{d.x * distance, d.y * distance, d.z * distance};
}

Mat4 FirstPersonCamera::View() const {
  engine::Vec3 f = Forward(), r = Right();
  // r and f are perpendicular unit vectors, so u needs no normalising.
  engine::Vec3 u = r.Cross(f);
  // Rows are the camera's axes; the camera looks down its -z.
  return {r.x, u.x, -f.x, 0, r.y, u.y, -f.y, 0, r.z, u.z, -f.z, 0, 0, 0, 0, 1};
}

}  // namespace desktop
