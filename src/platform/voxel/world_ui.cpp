/*
 * Registers each in-world UI with its runtime's world services as it is created, replacing the one
 * before, and finds the current one there.
 */
#include "platform/voxel/world_ui.h"

#include "platform/engine/runtime.h"
#include "platform/voxel/world_services.h"

namespace voxel {

WorldUi* WorldUi::Current() {
  const WorldServices* services = WorldServices::OfCurrent();
  return services ? services->ui.Get() : nullptr;
}

void WorldUi::OnCreate() {
  WorldServices* services = WorldServices::Of(Rt());
  if (Needs(services, "world services", "the world and the game never reach it"))
    services->ui.Reset(this);
}

}  // namespace voxel
