// The platform services of one run, wired to the runtime: the device clock, the main-thread
// queue, the two simulated advertising networks and the local notifications.
#pragma once

#include <memory>
#include <string>

#include "platform/services/ad_simulation.h"
#include "platform/services/device_clock.h"
#include "platform/services/local_notifications.h"
#include "platform/services/main_thread_queue.h"
#include "platform/services/platform_services.h"

namespace engine {
class Runtime;
}
class ScriptRunner;
struct ScriptContext;

class AppPlatform {
 public:
  // `clockSetting` empty: the system clock until a script sets one. The ads simulation profile
  // is read from <content>/ads/simulation.json when present.
  bool Init(const std::string& clockSetting, const std::string& contentRoot, std::string& error);
  // Publishes the services to the game and hooks them into the frame: clocks advance, due
  // notifications are shown and the networks tick in stage 1, the queue drains in stage 2.
  void Attach(engine::Runtime& runtime);
  void Detach();  // before the runtime goes
  // The automation commands `clock ...`, `ads ...` and `admanager ...`.
  void AddCommands(ScriptRunner& runner);
  // The local notifications kept in `file` (the profile's); call after Init, before Attach.
  void OpenNotifications(const std::string& file);

  services::ProfileNotifications* Notifications() { return notifications_.get(); }

  services::AdSimulation& Ads() { return *ads_; }

 private:
  std::string SetClock(std::string_view argument);
  std::string AdManagerCommand(std::string_view args, ScriptContext& ctx);

  services::MainThreadQueue queue_;
  services::SystemClock systemClock_;
  services::SettableClock settableClock_;
  bool settable_ = false;
  std::unique_ptr<services::AdSimulation> ads_;
  // What `admanager` hands the game expires with Detach, since offers outlive the run.
  std::shared_ptr<char> scriptToken_ = std::make_shared<char>(0);
  bool watchingOffers_ = false;
  std::unique_ptr<services::ProfileNotifications> notifications_;
  services::AdScreenState showing_;      // read each frame for the banners' insets
  services::PlatformServices services_;  // what Attach hands the runtime
};
