// A first-person camera in the voxel world's double-precision coordinates, and the column-major
// matrices the renderer needs. The view is centred on the camera, so chunk positions are taken
// relative to it in double precision before they become floats.
#pragma once

#include <array>

#include "platform/engine/math.h"

namespace desktop {

using Mat4 = std::array<float, 16>;  // column-major, as OpenGL reads it

Mat4 Multiply(const Mat4& a, const Mat4& b);
// Right-handed, clip depth -1..1 as both OpenGL and OpenGL ES use it.
Mat4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ);

struct FirstPersonCamera {
  engine::Vec3d position;  // the eye, world coordinates
  float yawDegrees = 0;    // 0 looks along -z; positive turns right, towards +x
  float pitchDegrees = 0;  // positive looks up; kept within +-89
  float fovYDegrees = 70;
  float nearZ = 0.1f;

  engine::Vec3 Forward() const;
  engine::Vec3 Right() const;  // horizontal
  // Turns by a mouse movement in pixels.
  void Turn(float dxPixels, float dyPixels, float degreesPerPixel = 0.15f);
  // Moves along the view (x right, y up, z forward), horizontally for z: walking, not flying.
  void Move(engine::Vec3 local, double distance);
  // Rotation only: the camera sits at the origin of the view.
  Mat4 View() const;
};

}  // namespace desktop
