// The double-precision ray of the sample gameplay. The voxel engine owns the type, since its
// aiming and its ray tests against custom models use it.
#pragma once

#include "platform/voxel/rayd.h"

namespace sample {

using voxel::Bounds;
using voxel::Rayd;

}  // namespace sample
