/*
 * Takes voxels out of the world and puts loose ones back. MakeLoose and Collapse both announce a
 * voxel through the loosened slot and then go through RemoveVoxel, which may itself start a
 * Collapse. ReturnLoose goes the other way and writes through PlaceVoxel.
 */
#include "platform/voxel/voxel_removal.h"

#include "platform/engine/log.h"
#include "platform/voxel/collapse.h"
#include "platform/voxel/water_flow.h"
#include "platform/voxel/world.h"

namespace voxel {

namespace {

void Collapse(World& world, VoxelPos gone) {
  const std::vector<VoxelPos> detached = FindDetached(world.chunks(), gone);
  if (detached.empty()) return;
  EditBatch batch(world);  // each chunk is rebuilt once, after the whole group has gone
  for (const VoxelPos& p : detached) {
    const RemovedVoxel loose{p, world.VoxelAt(p), world.TintAt(p), RemovalCause::Collapse};
    if (!loose.voxel.HasContent()) continue;  // an earlier slot may have taken it
    if (world.removal.loosened) world.removal.loosened(loose);
    RemoveVoxel(world, p, RemovalCause::Collapse);
  }
}

}  // namespace

bool RemoveVoxel(World& world, VoxelPos pos, RemovalCause cause) {
  Chunk* chunk = InWorld(pos) ? world.FindChunk(ChunkOf(pos)) : nullptr;
  if (!chunk) return false;
  const int index = LocalIndexOf(pos);
  // Copied before the write, so the later slots still get the old voxel and tint although the cell
  // then holds the replacement.
  const RemovedVoxel ev{pos, chunk->Get(index), chunk->TintAt(index), cause};
  if (!ev.voxel.HasContent()) return false;

  if (world.removal.beforeRemoval) world.removal.beforeRemoval(ev);
  const VoxelType& type = world.catalogue().Get(ev.voxel.type);
  const bool collapses = type.collapse;
  world.WriteVoxel(pos, world.catalogue().MakeVoxel(type.replacement), Color32::White(), true);
  // Slots may have dropped chunks; look it up again rather than trusting the old pointer.
  if (Chunk* c = world.FindChunk(ChunkOf(pos))) c->modified = true;
  if (world.removal.afterRemoval) world.removal.afterRemoval(ev);
  FillGapWithWater(world, pos);
  // A group already coming down starts no nested search: Collapse removes its members with the
  // cause Collapse. The other causes, Loose included, do bring down what a collapse type held up.
  if (collapses && cause != RemovalCause::Collapse) Collapse(world, pos);
  if (world.removal.removed) world.removal.removed(ev);
  return true;
}

// The loosened slot runs while the voxel is still in the grid; an empty cell returns false before
// it.
bool MakeLoose(World& world, VoxelPos pos) {
  const RemovedVoxel loose{pos, world.VoxelAt(pos), world.TintAt(pos), RemovalCause::Loose};
  if (!loose.voxel.HasContent()) return false;
  if (world.removal.loosened) world.removal.loosened(loose);
  return RemoveVoxel(world, pos, RemovalCause::Loose);
}

bool ReturnLoose(World& world, engine::Vec3d where, Voxel voxel, Color32 tint) {
  std::optional<VoxelPos> cell = VoxelAtWorld(where);
  if (!cell || voxel.type >= world.catalogue().Size() || voxel.type == kAir) {
    engine::Log::Warning("loose voxel cannot return: bad position or type");
    return false;
  }
  // Tries 17 cells, so from y = 10 up to y = 26. The first free or liquid cell decides: if
  // PlaceVoxel refuses it, nothing higher is tried.
  for (int up = 0; up <= 16; ++up, ++cell->y) {
    const Voxel here = world.VoxelAt(*cell);
    if (here.HasContent() && !here.IsLiquid()) continue;  // water gives way
    return world.PlaceVoxel(*cell, voxel.type, tint, true);
  }
  return false;
}

}  // namespace voxel
