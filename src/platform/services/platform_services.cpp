/*
 * Fetches the platform services from the runtime that was given them.
 */
#include "platform/services/platform_services.h"

#include "platform/engine/runtime.h"

namespace services {

PlatformServices* Of(const engine::Runtime& runtime) {
  return runtime.Service<PlatformServices>();
}

}  // namespace services
