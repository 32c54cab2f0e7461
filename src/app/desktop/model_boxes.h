// What a voxel type with a custom model stands as in its cell, for the world's shapes and the
// item icons alike: a box of the model's size and colour, or for a torch a stick with its flame
// on top.
#pragma once

#include "platform/engine/math.h"
#include "platform/voxel/voxel_type.h"

namespace desktop {

struct ModelBox {
  engine::Vec3 centre;  // from the cell's centre
  engine::Vec3 half;    // half its size
  voxel::Color32 colour;
  bool glows = false;  // a flame: drawn at full light, whatever light is around it
};

// Fills `out` with the type's boxes and returns how many there are (1 or 2).
int ModelBoxes(const voxel::VoxelType& type, ModelBox out[2]);

}  // namespace desktop
