#include "app/app_platform.h"

#include <filesystem>

#include "app/script_runner.h"
#include "platform/engine/runtime.h"
#include "platform/services/platform_services.h"

bool AppPlatform::Init(const std::string& clockSetting, const std::string& contentRoot,
                       std::string& error) {
  if (!clockSetting.empty()) {
    std::string err;
    auto setting = services::ParseClockTime(clockSetting, &err);
    if (!setting) {
      error = "--clock " + clockSetting + ": " + err;
      return false;
    }
    settableClock_.Set(*setting);
    settable_ = true;
  }
  std::string profileFile = contentRoot + "/ads/simulation.json";
  if (std::filesystem::exists(profileFile)) {
    std::string err;
    auto profile = services::LoadSimulationProfile(profileFile, &err);
    if (!profile) {
      error = err;
      return false;
    }
    ads_ = std::make_unique<services::AdSimulation>(*profile);
  } else {
    ads_ = std::make_unique<services::AdSimulation>();
  }
  return true;
}

void AppPlatform::Attach(engine::Runtime& rt) {
  services::PlatformServices& p = services::Platform();
  p.clock = settable_ ? static_cast<services::DeviceClock*>(&settableClock_) : &systemClock_;
  p.mainThread = &queue_;
  p.primaryAds = &ads_->Primary();
  p.secondAds = &ads_->Second();
  // A full-screen ad takes the focus while it plays; the networks report it on the main thread.
  ads_->SetFocusSink([&rt](bool hasFocus) { rt.SetFocus(hasFocus); });
  rt.AddClockListener([this](const engine::FrameTime& t) {
    services::Platform().clock->Advance(t.deltaTime);
    ads_->Tick(t.deltaTime);
  });
  rt.SetQueueDrain([this] { queue_.Drain(); });
}

void AppPlatform::Detach() {
  services::Platform() = {};
  if (ads_) ads_->SetFocusSink({});
}

std::string AppPlatform::SetClock(std::string_view argument) {
  if (!settable_) {
    // From the system's time on: a script that sets or moves the clock takes it over.
    services::LocalTime now = systemClock_.Now();
    settableClock_.Set({now.utcSeconds, now.nanosecond, now.utcOffsetSeconds});
    settable_ = true;
    services::Platform().clock = &settableClock_;
  }
  return settableClock_.Apply(argument);
}

void AppPlatform::AddCommands(ScriptRunner& runner) {
  runner.Add("clock", [this](std::string_view args, ScriptContext&) -> std::string {
    if (Trim(args).empty()) return "clock takes a time (2024-03-15T09:30:00+02:00) or a move (+1d)";
    return SetClock(Trim(args));
  });
  runner.Add("ads", [this](std::string_view args, ScriptContext&) -> std::string {
    return ads_->ApplyCommand(args);
  });
}
