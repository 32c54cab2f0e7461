/*
 * Moves boxes through the voxel grid one axis at a time, testing only the slabs of cells that the
 * leading face newly enters. MoveBox and StandsOnSolid share SlabBlocked for this, while
 * BoxOverlapsSolid tests the whole box. All of them turn box faces into cell ranges with Lo and
 * Hi, so touching a face does not count as overlap.
 */
#include "platform/voxel/box_motion.h"

#include <algorithm>
#include <cmath>

namespace voxel {

namespace {

constexpr double kEps = 1e-5;      // keeps a box flush against a face out of that face's cell
constexpr double kMaxStep = 0.45;  // below one cell, so no cell is stepped over

double& At(engine::Vec3d& v, int axis) {
  return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}
double At(const engine::Vec3d& v, int axis) {
  return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}
float At(const engine::Vec3& v, int axis) {
  return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// A box from 2.0 to 3.0 gives Lo 2 and Hi 2, so only cell 2; without kEps, Hi would be 3 and the
// neighbour it touches would block it.
int64_t Lo(double min) {
  return static_cast<int64_t>(std::floor(min + kEps));
}
int64_t Hi(double max) {
  return static_cast<int64_t>(std::floor(max - kEps));
}

// Any solid cell in the slab `index` of `axis`, across the box's extent on the other axes.
bool SlabBlocked(const ChunkMap& chunks, const engine::Vec3d& c, engine::Vec3 half, int axis,
                 int64_t index) {
  int64_t lo[3], hi[3];
  for (int a = 0; a < 3; ++a) {
    lo[a] = Lo(At(c, a) - At(half, a));
    hi[a] = Hi(At(c, a) + At(half, a));
  }
  lo[axis] = hi[axis] = index;
  for (int64_t y = lo[1]; y <= hi[1]; ++y)
    for (int64_t z = lo[2]; z <= hi[2]; ++z)
      for (int64_t x = lo[0]; x <= hi[0]; ++x)
        if (BlocksMovement(chunks.Get({x, y, z}))) return true;
  return false;
}

}  // namespace

bool BoxOverlapsSolid(const ChunkMap& chunks, engine::Vec3d c, engine::Vec3 half) {
  for (int64_t y = Lo(c.y - half.y); y <= Hi(c.y + half.y); ++y)
    for (int64_t z = Lo(c.z - half.z); z <= Hi(c.z + half.z); ++z)
      for (int64_t x = Lo(c.x - half.x); x <= Hi(c.x + half.x); ++x)
        if (BlocksMovement(chunks.Get({x, y, z}))) return true;
  return false;
}

BoxMove MoveBox(const ChunkMap& chunks, engine::Vec3d centre, engine::Vec3 half,
                engine::Vec3d delta) {
  BoxMove out;
  out.centre = centre;
  // With NaN or infinity left would never reach 0, so the box stays put and unblocked.
  if (!std::isfinite(delta.x) || !std::isfinite(delta.y) || !std::isfinite(delta.z)) return out;
  for (int axis : {1, 0, 2}) {
    double left = At(delta, axis);
    const double h = At(half, axis);
    while (left != 0) {
      const double step = std::clamp(left, -kMaxStep, kMaxStep);
      double& c = At(out.centre, axis);
      if (step > 0) {
        // With the face at 3.8 and a step of 0.45, before is 3 and after is 4, so only slab 4 is
        // tested; if solid, the face stops at 4.
        const int64_t before = Hi(c + h), after = Hi(c + h + step);
        bool stopped = false;
        for (int64_t k = before + 1; k <= after && !stopped; ++k) {
          if (SlabBlocked(chunks, out.centre, half, axis, k)) {
            c = double(k) - h;
            stopped = true;
          }
        }
        if (stopped) {
          out.blocked[axis] = true;
          out.direction[axis] = 1;
          // Drops the rest of this axis only; the others continue from the stopped position, so
          // the box slides along walls.
          break;
        }
      } else {
        const int64_t before = Lo(c - h), after = Lo(c - h + step);
        bool stopped = false;
        for (int64_t k = before - 1; k >= after && !stopped; --k) {
          if (SlabBlocked(chunks, out.centre, half, axis, k)) {
            c = double(k + 1) + h;
            stopped = true;
          }
        }
        if (stopped) {
          out.blocked[axis] = true;
          out.direction[axis] = -1;
          break;
        }
      }
      c += step;
      // The last step equals left exactly, so the loop ends on a true 0.
      left -= step;
    }
  }
  return out;
}

bool StandsOnSolid(const ChunkMap& chunks, engine::Vec3d c, engine::Vec3 half) {
  const double bottom = c.y - half.y;
  // A bottom at 5.01 gives cell 4 and a gap of 0.01, which still stands; at 5.5 the gap is 0.5 and
  // the box floats.
  const double below = std::floor(bottom + kEps) - 1;  // the cell under the bottom face
  if (bottom - (below + 1) > 0.02) return false;       // floating above that cell's top
  return SlabBlocked(chunks, c, half, 1, static_cast<int64_t>(below));
}

}  // namespace voxel
