/*
 * Describes a voxel type's model as boxes, each a centre with half extents: one normally, two for
 * a torch.
 */
#include "app/desktop/model_boxes.h"

#include <algorithm>

namespace desktop {

int ModelBoxes(const voxel::VoxelType& type, ModelBox out[2]) {
  const engine::Vec3 half = type.modelSize * 0.5f;
  if (type.model != "torch") {
    out[0] = {type.modelCentre, half, type.color, false};
    return 1;
  }
  constexpr voxel::Color32 kStick{92, 64, 38, 255};
  const float flame = std::max(half.x, half.z) * 0.8f;
  out[0] = {type.modelCentre, half, kStick, false};
  // Lifting the centre by both half heights rests the cube on the stick: 0.3 + 0.1 puts it 0.4 up.
  out[1] = {type.modelCentre + engine::Vec3{0, half.y + flame, 0},
            {flame, flame, flame},
            type.color,
            true};
  return 2;
}

}  // namespace desktop
