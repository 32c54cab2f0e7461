// Icons of the models that Model items build, drawn from the models' own voxels, and of the
// voxel items: each cell a cube seen from above one corner, its three faces in sight textured
// from the voxel tiles, tinted and shaded as the world draws them, fitted into the icon.
#pragma once

#include <cstdint>
#include <vector>

#include "app/desktop/tile_set.h"
#include "platform/voxel/voxel_catalogue.h"
#include "platform/voxel/voxel_model.h"

namespace desktop {

struct IconImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows top-down, straight (not premultiplied) alpha
};

// A `size` by `size` icon, transparent around the model. `tiles` may be null: the faces are
// then flat colours. Cells whose type the catalogue lacks are left out.
IconImage DrawModelIcon(const voxel::ModelDefinition& model, const voxel::VoxelCatalogue& types,
                        const TileSet* tiles, int size);
// The icon of the item that places `type`: one cube of it, drawn as above.
IconImage DrawVoxelIcon(const voxel::VoxelCatalogue& types, voxel::VoxelTypeId type,
                        const TileSet* tiles, int size);

// The icon of a voxel item: one cube of the type, its tiles shaded but not coloured, since the
// item rows show an icon multiplied by the item's colour (the type's), as the world does.
IconImage DrawVoxelIcon(const voxel::VoxelType& type, const TileSet* tiles, int size);

}  // namespace desktop
