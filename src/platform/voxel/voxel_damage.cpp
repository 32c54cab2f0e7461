/*
 * Wears voxels down and keeps a record only for those that are damaged but still standing. Hit and
 * AreaDamage both go through Apply, which does the arithmetic and calls the removal routine when
 * no points are left; they then report survivors through the damaged slot. Healing is the erasing
 * of a record by Recover, which must get its time from the same clock as the hits.
 */
#include "platform/voxel/voxel_damage.h"

#include <cmath>

#include "platform/engine/log.h"
#include "platform/voxel/world.h"

namespace voxel {

HitResult VoxelDamage::Apply(VoxelPos pos, int points, double now, bool recover,
                             RemovalCause cause) {
  HitResult r;
  const Voxel v = world_.VoxelAt(pos);
  if (points <= 0 || !v.HasContent() || v.IsLiquid()) return r;
  const VoxelType& type = world_.catalogue().Get(v.type);
  r.hit = true;
  r.resistance = type.resistance;
  auto it = states_.find(pos);
  if (it != states_.end() && it->second.type != v.type) {
    states_.erase(it);  // another voxel took the cell since; its damage does not carry over
    it = states_.end();
  }
  // A voxel without a record has its type's full points.
  const int before = it != states_.end() ? it->second.resistancePointsLeft : type.resistance;
  // Compared before subtracting, so the points never go below 0. With 30 left, a hit of 50 takes
  // 30, not 50.
  r.pointsLeft = before > points ? before - points : 0;
  r.damageTaken = before - r.pointsLeft;
  if (r.pointsLeft == 0) {
    if (it != states_.end()) states_.erase(it);
    r.removed = RemoveVoxel(world_, pos, cause);
    return r;
  }
  DamageState& s = states_[pos];
  s.type = v.type;
  s.resistancePointsLeft = r.pointsLeft;
  // Each hit sets the time anew: with a duration of 2, hits at 10 and 11 heal at 13. Infinity is
  // never reached, so such a voxel stays damaged until a later hit sets another time.
  s.recoveryTime = recover ? now + damageDuration : std::numeric_limits<double>::infinity();
  return r;
}

HitResult VoxelDamage::Hit(VoxelPos pos, int points, double now, bool recover) {
  HitResult r = Apply(pos, points, now, recover, RemovalCause::Damage);
  if (r.hit && !r.removed && damaged) damaged(pos, r, AreaDamageOptions{});
  return r;
}

std::vector<RemovedVoxel> VoxelDamage::AreaDamage(engine::Vec3d centre,
                                                  const AreaDamageOptions& options, double now) {
  std::vector<RemovedVoxel> removed;
  const std::optional<VoxelPos> c = VoxelAtWorld(centre);
  if (!c || options.radius < 0 || options.damage <= 0) {
    engine::Log::Warning("area damage refused: bad centre, radius or damage");
    return removed;
  }
  const int r = options.radius;
  EditBatch batch(world_);  // one rebuild per chunk for the whole blast
  for (int64_t dy = -r; dy <= r; ++dy) {
    for (int64_t dz = -r; dz <= r; ++dz) {
      for (int64_t dx = -r; dx <= r; ++dx) {
        const VoxelPos p{c->x + dx, c->y + dy, c->z + dz};
        if (!InWorld(p)) continue;  // a blast at the edge stops there
        const engine::Vec3d d = VoxelCentre(p) - centre;
        const double dist = d.Length();
        if (dist > r) continue;
        double points = options.damage;
        // Dividing by r + 1 leaves some damage at the rim. For damage 100 and radius 5, distance 3
        // gives 50 and distance 5 gives 17; a result that rounds to 0 is no hit.
        if (options.attenuate) points *= std::max(0.0, 1.0 - dist / (r + 1.0));
        const int hitPoints = static_cast<int>(std::lround(points));
        // Voxel and tint are read before Apply, which may remove the voxel they describe.
        const Voxel before = world_.VoxelAt(p);
        const Color32 tint = world_.TintAt(p);
        const HitResult h = Apply(p, hitPoints, now, options.recover, RemovalCause::Damage);
        if (h.removed) {
          removed.push_back({p, before, tint, RemovalCause::Damage});
        } else if (h.hit && damaged) {
          damaged(p, h, options);
        }
      }
    }
  }
  return removed;
}

size_t VoxelDamage::Recover(double now) {
  size_t healed = 0;
  for (auto it = states_.begin(); it != states_.end();) {
    if (now >= it->second.recoveryTime) {
      // erase returns the next entry, so the loop steps forward by itself only when nothing was
      // erased.
      it = states_.erase(it);
      ++healed;
    } else {
      ++it;
    }
  }
  return healed;
}

std::optional<DamageState> VoxelDamage::StateOf(VoxelPos pos) const {
  auto it = states_.find(pos);
  // A record can outlast its voxel if the cell was changed by other means, so one for another type
  // is not reported.
  if (it == states_.end() || world_.VoxelAt(pos).type != it->second.type) return std::nullopt;
  return it->second;
}

}  // namespace voxel
