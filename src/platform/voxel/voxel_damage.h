// Damage to voxels: single hits against a type's resistance points, healing, and area
// damage that weakens with distance.
#pragma once

#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/voxel/voxel_removal.h"

namespace voxel {

class World;

struct DamageState {
  VoxelTypeId type = kAir;  // the state is dropped once the cell holds another type
  int resistancePointsLeft = 0;
  double recoveryTime = std::numeric_limits<double>::infinity();  // heals from then on
};

struct HitResult {
  bool hit = false;      // a damageable voxel was there
  bool removed = false;  // its points ran out and the removal routine took it
  int damageTaken = 0;   // points this hit took off
  int pointsLeft = 0;
  int resistance = 0;  // the type's full points
};

struct AreaDamageOptions {
  int damage = 100;       // points at the centre
  int radius = 5;         // in voxels
  bool attenuate = true;  // weaker towards the rim
  bool particles = true;  // the runtime's business; passed on to the damaged slot
  bool sound = true;
  bool cracks = true;   // crack overlay on voxels that survive
  bool recover = true;  // survivors heal after the damage duration; else stay damaged
};

class VoxelDamage {
 public:
  explicit VoxelDamage(World& world) : world_(world) {}

  double damageDuration = 2.0;  // seconds without a hit before a damaged voxel heals

  // Takes `points` off the voxel; at zero the removal routine removes it. Liquids and empty
  // cells take no damage. With `recover` the voxel heals damageDuration after this hit.
  HitResult Hit(VoxelPos pos, int points, double now, bool recover = true);
  // Damages every voxel whose centre lies within the radius; returns those it removed.
  std::vector<RemovedVoxel> AreaDamage(engine::Vec3d centre, const AreaDamageOptions& options,
                                       double now);
  // Heals the voxels whose recovery time has come. Returns how many healed.
  size_t Recover(double now);

  std::optional<DamageState> StateOf(VoxelPos pos) const;
  size_t DamagedCount() const { return states_.size(); }

  // A voxel took damage and survived: cracks, particles and sounds, as the options say.
  std::function<void(VoxelPos, const HitResult&, const AreaDamageOptions&)> damaged;

 private:
  struct PosHash {
    size_t operator()(VoxelPos p) const {
      return std::hash<int64_t>()(p.x * 73856093 ^ p.y * 19349663 ^ p.z * 83492791);
    }
  };
  HitResult Apply(VoxelPos pos, int points, double now, bool recover, RemovalCause cause);

  World& world_;
  std::unordered_map<VoxelPos, DamageState, PosHash> states_;
};

}  // namespace voxel
