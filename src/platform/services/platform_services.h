// The platform services that the game reaches: owned by the composition root (and by tests),
// handed to the runtime with Runtime::SetService; a component reads them once, where it
// attaches, and checks there what it needs.
#pragma once

namespace engine {
class Runtime;
}

namespace services {

class DeviceClock;
class MainThreadDispatcher;
class PrimaryAdNetwork;
class SecondAdNetwork;
class LocalNotifications;

struct PlatformServices {
  DeviceClock* clock = nullptr;
  MainThreadDispatcher* mainThread = nullptr;
  PrimaryAdNetwork* primaryAds = nullptr;
  SecondAdNetwork* secondAds = nullptr;
  LocalNotifications* notifications = nullptr;
};

// The runtime's platform services, or null when the program gave none.
PlatformServices* Of(const engine::Runtime& runtime);

}  // namespace services
