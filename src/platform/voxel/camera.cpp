/*
 * Turns a camera's angles, lens and world position into matrices, and a view-projection matrix
 * into six planes for culling. Rotation feeds both Forward and View; the product of Projection and
 * View goes to Frustum::FromMatrix, and the point and box tests read the planes it leaves. View
 * and IntersectsChunk both reach scene space through a FloatingOrigin, so a frustum and the chunks
 * tested against it need the same pivot.
 */
#include "platform/voxel/camera.h"

#include <algorithm>
#include <cmath>

namespace voxel {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
}  // namespace

Mat4 Mat4::Identity() {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    r.at(i, i) = 1;
  return r;
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      float s = 0;
      for (int k = 0; k < 4; ++k)
        s += a.at(row, k) * b.at(k, col);
      r.at(row, col) = s;
    }
  }
  return r;
}

std::array<float, 4> Mat4::Transform(engine::Vec3 p) const {
  std::array<float, 4> out{};
  for (int row = 0; row < 4; ++row) {
    out[row] = at(row, 0) * p.x + at(row, 1) * p.y + at(row, 2) * p.z + at(row, 3);
  }
  return out;
}

engine::Quat Camera::Rotation() const {
  return engine::Quat::YawPitch(yawDegrees, std::clamp(pitchDegrees, -89.0f, 89.0f));
}

engine::Vec3 Camera::Forward() const {
  return Rotation().Rotate({0, 0, -1});
}

Mat4 Camera::Projection() const {
  // A 60 degree field of view gives 1 / tan(30 degrees), about 1.73; a wider angle gives a smaller
  // scale.
  const float f = 1.0f / std::tan(fovYDegrees * kDegToRad * 0.5f);
  Mat4 p;
  p.at(0, 0) = f / aspect;
  p.at(1, 1) = f;
  // With w = -z from the last row, these two terms take z = -nearPlane to depth -w and z =
  // -farPlane to +w.
  p.at(2, 2) = (farPlane + nearPlane) / (nearPlane - farPlane);
  p.at(2, 3) = 2.0f * farPlane * nearPlane / (nearPlane - farPlane);
  p.at(3, 2) = -1.0f;
  return p;
}

Mat4 Camera::View(const FloatingOrigin& origin) const {
  const engine::Quat q = Rotation();
  const engine::Vec3 right = q.Rotate({1, 0, 0}), up = q.Rotate({0, 1, 0}),
                     forward = q.Rotate({0, 0, -1});
  const engine::Vec3 eye = origin.ToScene(position);
  Mat4 v = Mat4::Identity();
  const engine::Vec3 rows[3] = {right, up, -forward};
  for (int r = 0; r < 3; ++r) {
    v.at(r, 0) = rows[r].x;
    v.at(r, 1) = rows[r].y;
    v.at(r, 2) = rows[r].z;
    // Taking off the eye's coordinates along the rotated axes puts the eye at the camera's origin.
    v.at(r, 3) = -rows[r].Dot(eye);
  }
  return v;
}

Frustum Frustum::FromMatrix(const Mat4& vp) {
  // Each plane is the last row plus or minus one of the others.
  Frustum f;
  int k = 0;
  for (int row = 0; row < 3; ++row) {
    // For row 0, +1 gives the plane w + x >= 0 and -1 gives w - x >= 0.
    for (float sign : {1.0f, -1.0f}) {
      Plane& p = f.planes_[k++];
      p.n = {vp.at(3, 0) + sign * vp.at(row, 0), vp.at(3, 1) + sign * vp.at(row, 1),
             vp.at(3, 2) + sign * vp.at(row, 2)};
      p.d = vp.at(3, 3) + sign * vp.at(row, 3);
      const float len = p.n.Length();
      // Dividing d along with the normal keeps the plane in place; a zero normal cannot be divided
      // and stays as it is.
      if (len > 0) {
        p.n = p.n / len;
        p.d /= len;
      }
    }
  }
  return f;
}

bool Frustum::ContainsPoint(engine::Vec3 p) const {
  for (const Plane& pl : planes_) {
    if (pl.n.Dot(p) + pl.d < 0) return false;
  }
  return true;
}

bool Frustum::IntersectsBox(engine::Vec3 min, engine::Vec3 max) const {
  for (const Plane& pl : planes_) {
    // The corner farthest along the plane's normal: if even that is outside, all are.
    const engine::Vec3 far{pl.n.x >= 0 ? max.x : min.x, pl.n.y >= 0 ? max.y : min.y,
                           pl.n.z >= 0 ? max.z : min.z};
    if (pl.n.Dot(far) + pl.d < 0) return false;
  }
  return true;
}

bool Frustum::IntersectsChunk(ChunkPos chunk, const FloatingOrigin& origin) const {
  const engine::Vec3 min = origin.ToScene(ChunkOrigin(chunk));
  const float size = kChunkSize;
  return IntersectsBox(min, min + engine::Vec3{size, size, size});
}

}  // namespace voxel
