/*
 * Looks up the world services through a runtime's service registry, giving null when no runtime is
 * current.
 */
#include "platform/voxel/world_services.h"

#include "platform/engine/runtime.h"

namespace voxel {

WorldServices* WorldServices::Of(const engine::Runtime& runtime) {
  return runtime.Service<WorldServices>();
}

WorldServices* WorldServices::OfCurrent() {
  const engine::Runtime* rt = engine::Runtime::Current();
  return rt ? Of(*rt) : nullptr;
}

}  // namespace voxel
