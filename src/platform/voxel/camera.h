// The view onto the voxel world: a camera at a world position, its matrices in scene space,
// and the view-frustum test used to skip chunks that cannot be seen.
#pragma once

#include <array>

#include "platform/engine/math.h"
#include "platform/voxel/coords.h"
#include "platform/voxel/floating_origin.h"

namespace voxel {

// 4x4 matrix, column-major (m[column * 4 + row]), acting on column vectors.
struct Mat4 {
  std::array<float, 16> m{};
  static Mat4 Identity();
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
  friend Mat4 operator*(const Mat4& a, const Mat4& b);
  // The point's clip-space coordinates; w in the last slot.
  std::array<float, 4> Transform(engine::Vec3 p) const;
};

// Right-handed, as the meshes' winding is: at yaw 0 and pitch 0 the camera looks along -z
// with +x to its right and +y up. Yaw turns it to the left (about +y), pitch looks up.
// Clip depth runs -w..w, as GL has it.
struct Camera {
  engine::Vec3d position;  // world coordinates
  float yawDegrees = 0;
  float pitchDegrees = 0;  // kept within -89..89 by the matrices
  float fovYDegrees = 60;
  float aspect = 16.0f / 9.0f;  // width over height
  float nearPlane = 0.1f;
  float farPlane = 1000.0f;

  engine::Quat Rotation() const;
  engine::Vec3 Forward() const;
  Mat4 Projection() const;
  Mat4 View(const FloatingOrigin& origin) const;  // scene space to camera space
  Mat4 ViewProjection(const FloatingOrigin& origin) const { return Projection() * View(origin); }
};

class Frustum {
 public:
  // The six planes of a view-projection matrix, pointing inwards.
  static Frustum FromMatrix(const Mat4& viewProjection);

  bool ContainsPoint(engine::Vec3 p) const;
  // True unless the box lies wholly outside one plane (so boxes near a corner may pass).
  bool IntersectsBox(engine::Vec3 min, engine::Vec3 max) const;
  // The chunk's box, taken to scene space through the pivot.
  bool IntersectsChunk(ChunkPos chunk, const FloatingOrigin& origin) const;

 private:
  struct Plane {
    engine::Vec3 n;
    float d;  // n . p + d >= 0 inside
  };
  std::array<Plane, 6> planes_{};
};

}  // namespace voxel
