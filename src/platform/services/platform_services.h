// The platform services that the game reaches, set by the composition root (and by tests).
#pragma once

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

// Process-wide. NOTE: set every member the game will use before the first scene loads.
PlatformServices& Platform();

}  // namespace services
