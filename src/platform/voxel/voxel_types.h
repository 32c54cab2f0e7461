// Registers the world engine's component types with the runtime's registry.
#pragma once

namespace voxel {

void RegisterVoxelTypes();  // safe to call more than once

}  // namespace voxel
