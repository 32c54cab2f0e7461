// The platform services of one run, wired to the runtime: the device clock, the main-thread
// queue and the two simulated advertising networks.
#pragma once

#include <memory>
#include <string>

#include "platform/services/ad_simulation.h"
#include "platform/services/device_clock.h"
#include "platform/services/main_thread_queue.h"

namespace engine {
class Runtime;
}
class ScriptRunner;

class AppPlatform {
 public:
  // `clockSetting` empty: the system clock until a script sets one. The ads simulation profile
  // is read from <content>/ads/simulation.json when present.
  bool Init(const std::string& clockSetting, const std::string& contentRoot, std::string& error);
  // Publishes the services to the game and hooks them into the frame: clocks advance and the
  // networks tick in stage 1, the queue drains in stage 2.
  void Attach(engine::Runtime& runtime);
  void Detach();  // before the runtime goes
  // The automation commands `clock ...` and `ads ...`.
  void AddCommands(ScriptRunner& runner);

  services::AdSimulation& Ads() { return *ads_; }

 private:
  std::string SetClock(std::string_view argument);

  services::MainThreadQueue queue_;
  services::SystemClock systemClock_;
  services::SettableClock settableClock_;
  bool settable_ = false;
  std::unique_ptr<services::AdSimulation> ads_;
};
