// The ray of the voxel world's double-precision coordinates, and the box it is tested against.
#pragma once

#include <limits>
#include <string>
#include <string_view>

#include "platform/engine/math.h"

namespace voxel {

// Axis-aligned box of floats, given by its centre and its half size.
struct Bounds {
  engine::Vec3 center;   // centre of the box
  engine::Vec3 extents;  // half the size on each axis; never negative

  static Bounds FromCenterSize(engine::Vec3 center, engine::Vec3 size) {
    return {center, size * 0.5f};
  }
  engine::Vec3 Min() const { return center - extents; }  // computed in single precision
  engine::Vec3 Max() const { return center + extents; }  // computed in single precision
  engine::Vec3 Size() const { return extents * 2.0f; }
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

// A ray in world coordinates: a double-precision origin and a single-precision unit direction.
// NOTE: the direction is normalised only through the constructor and set_direction; a direction
// of length 1e-5 or less (or with a NaN component) is stored as (0, 0, 0), and an infinite
// component gives NaN.
class Rayd {
 public:
  Rayd() = default;                                    // origin (0, 0, 0), direction (0, 0, 0)
  Rayd(engine::Vec3d origin, engine::Vec3 direction);  // stores the direction normalised

  // Turns a scene-space ray into a world ray: world = scene + pivot on x and z, y unchanged
  // (the voxel engine's floating-origin conversion); the direction is normalised again.
  static Rayd FromSceneRay(engine::Vec3 origin, engine::Vec3 direction, engine::Vec3d pivot);

  engine::Vec3d origin() const { return m_Origin; }
  void set_origin(engine::Vec3d origin) { m_Origin = origin; }
  engine::Vec3 direction() const { return m_Direction; }
  void set_direction(engine::Vec3 direction);  // stores the direction normalised

  // origin + direction * distance, where the product is taken in single precision and then
  // widened: the point has the origin's precision, the offset only a float's.
  engine::Vec3d GetPoint(float distance) const;

  std::string ToString() const;  // same as ToString("F1")
  // "Origin: (x, y, z), Dir: (x, y, z)" with each component written in a numeric format
  // ("F2", "E3", "G", "N1", "R"; letter case as in C#), always with a point as decimal separator
  // whatever the locale. An empty or unsupported format means "F1".
  std::string ToString(std::string_view format) const;

  // Slab test of the infinite line through the ray against the box. NOTE: boxes behind the
  // origin count as hit. An origin exactly on a face plane of an axis the ray is parallel to
  // gives NaN distances, which never reject: such a ray hits the box when it passes through it,
  // and can also hit one that it passes beside on the third axis.
  bool Intersects(const Bounds& bounds) const;

  friend bool operator==(const Rayd&, const Rayd&) = default;

 private:
  static constexpr double kInf = std::numeric_limits<double>::infinity();

  engine::Vec3d m_Origin;    // start of the ray in world coordinates
  engine::Vec3 m_Direction;  // unit length or (0, 0, 0)
  // 1 / m_Direction per component in double, kept with the direction so that Intersects, run
  // against many boxes per ray, does no division.
  engine::Vec3d m_InverseDirection{kInf, kInf, kInf};
};

// Inline so that a loop over many boxes keeps the ray in registers (see bench/rayd_bench.cpp).
inline bool Rayd::Intersects(const Bounds& bounds) const {
  // Every comparison is strict, so a NaN (0 * infinity: an origin on a plane of an axis that the
  // ray is parallel to) never rejects and never replaces tMin or tMax. Keep each comparison and
  // its operand order as written: std::min/std::max or swapped operands change what a NaN does.
  const engine::Vec3 lo = bounds.Min();
  const engine::Vec3 hi = bounds.Max();
  const engine::Vec3d inv = m_InverseDirection;

  const double txMin = ((inv.x < 0 ? hi.x : lo.x) - m_Origin.x) * inv.x;
  const double txMax = ((inv.x < 0 ? lo.x : hi.x) - m_Origin.x) * inv.x;
  const double tyMin = ((inv.y < 0 ? hi.y : lo.y) - m_Origin.y) * inv.y;
  const double tyMax = ((inv.y < 0 ? lo.y : hi.y) - m_Origin.y) * inv.y;
  if (tyMin > txMax) return false;
  if (txMin > tyMax) return false;

  double tMax = txMax;
  if (tyMax < txMax) tMax = tyMax;
  double tMin = txMin;
  if (tyMin > txMin) tMin = tyMin;

  const double tzMin = ((inv.z < 0 ? hi.z : lo.z) - m_Origin.z) * inv.z;
  const double tzMax = ((inv.z < 0 ? lo.z : hi.z) - m_Origin.z) * inv.z;
  if (tMin > tzMax) return false;
  if (tzMin > tMax) return false;
  return true;
}

}  // namespace voxel
