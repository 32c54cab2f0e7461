/*
 * Maps each build outcome to a fixed text that lives as long as the program, so callers may keep
 * the pointer.
 */
#include "platform/voxel/world_view.h"

namespace voxel {

const char* BuildOutcomeName(BuildOutcome outcome) {
  switch (outcome) {
    case BuildOutcome::Nothing:
      return "nothing";
    case BuildOutcome::VoxelPlaced:
      return "voxel placed";
    case BuildOutcome::TorchAttached:
      return "torch attached";
    case BuildOutcome::Thrown:
      return "thrown";
    case BuildOutcome::PreviewShown:
      return "preview shown";
    case BuildOutcome::PreviewRefused:
      return "preview refused";
    case BuildOutcome::ModelPlaced:
      return "model placed";
    case BuildOutcome::ModelBuildStarted:
      return "model build started";
  }
  // Reached only by a value outside the listed outcomes, so the result is never null.
  return "?";
}

}  // namespace voxel
