// Registers the sample gameplay's component types.
#pragma once

// NOTE: the game's placeholder builds on the voxel world's, so RegisterVoxelTypes() must have
// run first.
void RegisterSampleTypes();
