// Fills the world engine's hook slots with the game's work: missions from building and
// breaking, the persistent stock on consumption and at the catalogue load, the item bar and
// the daily check when the world is ready. The composition root fills the slots of the world
// services it owns.
#pragma once

namespace voxel {
struct WorldHooks;
}

void InstallWorldHooks(voxel::WorldHooks& hooks);
