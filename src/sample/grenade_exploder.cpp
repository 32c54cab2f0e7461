/*
 * Explodes once at first contact: damages the voxels around, then plays the sound, emits the burst
 * and destroys its own object. The contact point is read once, in scene coordinates for the sound
 * and in world coordinates for the damage and the burst.
 */
#include "sample/grenade_exploder.h"

#include "platform/engine/runtime.h"
#include "platform/voxel/voxel_world.h"

namespace sample {

namespace {

constexpr int kParticles = 50;
constexpr float kIntensity = 10;
constexpr engine::Color kBurstStart{1, 1, 0, 1};      // yellow
constexpr engine::Color kBurstEnd{1, 0.5f, 0.5f, 1};  // light red

}  // namespace

void GrenadeExploder::OnFirstContact(const engine::Contact&) {
  if (hasExploded) return;
  // Set before the world is looked up, so a grenade that lands without one never explodes later.
  hasExploded = true;
  voxel::VoxelWorld* world = voxel::VoxelWorld::Current();
  if (!world) return;  // stays an inert body
  const engine::Vec3 scene = Owner().WorldPosition();
  const engine::Vec3d centre = world->ToWorld(scene);

  voxel::AreaDamageOptions options;
  options.damage = damage;
  options.radius = damageRadius;
  options.attenuate = true;
  options.particles = false;
  options.sound = false;
  options.cracks = false;
  options.recover = false;
  world->AreaDamage(centre, options);  // each removal runs the removal hook

  if (!explosionSound.empty()) world->PlayDestructionSound(explosionSound, scene);

  voxel::ParticleBurst burst;
  burst.position = centre;
  burst.style = voxel::BurstStyle::Explosion;
  burst.count = kParticles;
  burst.intensity = kIntensity;
  burst.voxelType.reset();
  burst.colourStart = kBurstStart;
  burst.colourEnd = kBurstEnd;
  world->EmitBurst(burst);

  // Comes last, as the steps above still use the owner's position and this component's fields.
  Rt().Destroy(&Owner());
}

}  // namespace sample
