/*
 * Holds the one process-wide set of service pointers, initially null.
 */
#include "platform/services/platform_services.h"

namespace services {

PlatformServices& Platform() {
  static PlatformServices services;
  return services;
}

}  // namespace services
