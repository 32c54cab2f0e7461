// Icons of the models that Model items build, drawn from the models' own voxels, of the voxel
// items and of the thrown items' shapes: each cell a cube seen from above one corner, its three
// faces in sight textured from the voxel tiles, tinted and shaded as the world draws them,
// fitted into the icon.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop/tile_set.h"
#include "platform/voxel/voxel_catalogue.h"
#include "platform/voxel/voxel_model.h"

namespace engine {
class Blueprint;
}

namespace desktop {

struct IconImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows top-down, straight (not premultiplied) alpha
};

// A `size` by `size` icon, transparent around the model. `tiles` may be null: the faces are
// then flat colours. Cells whose type the catalogue lacks are left out.
IconImage DrawModelIcon(const voxel::ModelDefinition& model, const voxel::VoxelCatalogue& types,
                        const TileSet* tiles, int size);
// The icon of the item that places `type`: one cube of it, drawn as above; a type with a custom
// model (a torch) as the world draws that, in flat colours.
IconImage DrawVoxelIcon(const voxel::VoxelCatalogue& types, voxel::VoxelTypeId type,
                        const TileSet* tiles, int size);

// The icon of an item thrown into the world as `shape`, a template: the primitive shape of its
// first object that has one, a lit ball for a sphere and a cube for a cube. None, with `error`,
// when it has no shape, another kind of one, or fields that cannot be read.
std::optional<IconImage> DrawShapeIcon(const engine::Blueprint& shape, int size,
                                       std::string& error);

}  // namespace desktop
