/*
 * Walks the grid from the ray's origin, crossing the nearest cell boundary each time, until a cell
 * counts as hit or the reach is passed. The direction is normalised first, so tMax, tDelta and the
 * returned distance are world units. The starting cell is tested before any step.
 */
#include "platform/voxel/voxel_ray.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace voxel {

std::optional<VoxelRayHit> CastRay(const ChunkMap& chunks, const Rayd& ray, RayOptions options) {
  const engine::Vec3d origin = ray.origin();
  const engine::Vec3 direction = ray.direction();
  const double dir[3] = {direction.x, direction.y, direction.z};
  const double len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
  if (!(len > 1e-12) || !std::isfinite(len) || !(options.maxDistance >= 0)) return std::nullopt;
  const double reach = std::min(options.maxDistance, kMaxRayDistance);
  std::optional<VoxelPos> start = VoxelAtWorld(origin);
  if (!start) return std::nullopt;

  const double o[3] = {origin.x, origin.y, origin.z};
  int64_t cell[3] = {start->x, start->y, start->z};
  int step[3];
  double tMax[3], tDelta[3];
  constexpr double kInf = std::numeric_limits<double>::infinity();
  for (int a = 0; a < 3; ++a) {
    const double d = dir[a] / len;
    step[a] = d > 0 ? 1 : (d < 0 ? -1 : 0);
    tDelta[a] = step[a] ? std::fabs(1.0 / d) : kInf;
    const double boundary = step[a] > 0 ? double(cell[a]) + 1.0 : double(cell[a]);
    // From x = 2.25 straight along the axis, going up gives boundary 3 and tMax 0.75, going down
    // boundary 2 and tMax 0.25. An axis without movement stays at infinity.
    tMax[a] = step[a] ? (boundary - o[a]) / d : kInf;
  }

  auto hits = [&](Voxel v, VoxelPos p) {
    if (!v.HasContent() || (v.IsLiquid() && !options.hitLiquids)) return false;
    if (v.Content() != VoxelContent::Model || !options.models.hits) return true;
    return options.models.hits(options.models.context, ray, p);
  };
  VoxelRayHit hit;
  double t = 0;
  int entered = -1;  // axis of the face last crossed
  for (;;) {
    const VoxelPos p{cell[0], cell[1], cell[2]};
    const Voxel v = chunks.Get(p);
    if (hits(v, p)) {
      hit.voxel = p;
      hit.value = v;
      hit.distance = t;
      if (entered >= 0) {
        int64_t n[3] = {0, 0, 0};
        n[entered] = -step[entered];
        hit.normal = {n[0], n[1], n[2]};
      }
      // When the ray starts inside the hit, the normal is zero and adjacent is the hit cell
      // itself.
      hit.adjacent = p + hit.normal;
      return hit;
    }
    // On a tie the later axis steps first and the other follows at the same t, so the walk goes
    // through face neighbours, never diagonally.
    const int a = tMax[0] < tMax[1] ? (tMax[0] < tMax[2] ? 0 : 2) : (tMax[1] < tMax[2] ? 1 : 2);
    t = tMax[a];
    if (t > reach) return std::nullopt;
    cell[a] += step[a];
    tMax[a] += tDelta[a];
    entered = a;
  }
}

}  // namespace voxel
