#include "app/app_platform.h"

#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "ads/ads_manager.h"
#include "app/script_runner.h"
#include "platform/engine/runtime.h"
#include "platform/engine/ui/ui_events.h"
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
  services::PlatformServices& p = services_;
  p.clock = settable_ ? static_cast<services::DeviceClock*>(&settableClock_) : &systemClock_;
  p.mainThread = &queue_;
  p.primaryAds = &ads_->Primary();
  p.secondAds = &ads_->Second();
  p.notifications = notifications_.get();
  rt.SetService(&services_);
  // A full-screen ad takes the focus while it plays; the networks report it on the main thread.
  ads_->SetFocusSink([&rt](bool hasFocus) { rt.SetFocus(hasFocus); });
  rt.AddClockListener([this, &rt](const engine::FrameTime& t) {
    services_.clock->Advance(t.deltaTime);
    if (notifications_) notifications_->Update(services::WallTime::Of(services_.clock->Now()));
    ads_->Tick(t.deltaTime);
    // The game's UI keeps clear of the banners, as it would of a phone's.
    ads_->ReadShowing(showing_);
    engine::ScreenInsets insets;
    services::BannerInsets(showing_, insets.top, insets.bottom);
    if (rt.Ui().SafeInsets() != insets) rt.Ui().SetSafeInsets(insets);
  });
  rt.SetQueueDrain([this] { queue_.Drain(); });
}

void AppPlatform::OpenNotifications(const std::string& file) {
  notifications_ = std::make_unique<services::ProfileNotifications>(file);
  notifications_->Load();  // a damaged file is logged and set aside; the run goes on
}

void AppPlatform::Detach() {
  scriptToken_.reset();
  services_ = {};
  if (ads_) ads_->SetFocusSink({});
}

std::string AppPlatform::SetClock(std::string_view argument) {
  if (!settable_) {
    // From the system's time on: a script that sets or moves the clock takes it over.
    services::LocalTime now = systemClock_.Now();
    settableClock_.Set({now.utcSeconds, now.nanosecond, now.utcOffsetSeconds});
    settable_ = true;
    services_.clock = &settableClock_;
  }
  return settableClock_.Apply(argument);
}

void AppPlatform::AddCommands(ScriptRunner& runner) {
  runner.Add("clock TIME", [this](std::string_view args, ScriptContext&) -> std::string {
    if (Trim(args).empty()) return "clock takes a time (2024-03-15T09:30:00+02:00) or a move (+1d)";
    return SetClock(Trim(args));
  });
  runner.Add("ads ...", [this](std::string_view args, ScriptContext&) -> std::string {
    return ads_->ApplyCommand(args);
  });
  runner.Add("admanager show-interstitial|show-video|watch-offers",
             [this](std::string_view args, ScriptContext& ctx) -> std::string {
               return AdManagerCommand(args, ctx);
             });
}

// `admanager show-interstitial | show-video | watch-offers` asks the ad manager what the HUD
// will ask of it; what the callbacks and the offers then do is printed as one JSON line each,
// with the frame and whether it ran on the main thread.
std::string AppPlatform::AdManagerCommand(std::string_view args, ScriptContext& ctx) {
  AdsManager* ads = AdsManager::Instance.Get();
  if (!ads) return "admanager: there is no ad manager";
  args = Trim(args);
  std::weak_ptr<char> token = scriptToken_;
  auto report = [token, &out = ctx.out, &rt = ctx.runtime,
                 main = std::this_thread::get_id()](const char* what) {
    if (token.expired()) return;
    nlohmann::ordered_json line;
    line[what] = {{"mainThread", std::this_thread::get_id() == main},
                  {"frame", rt.Time().frameCount},
                  {"time", rt.Time().time}};
    out << line.dump() << std::endl;
  };
  if (args == "show-interstitial") {
    bool shown = ads->ShowPopupAds([report] { report("interstitialClosed"); });
    ctx.out << nlohmann::ordered_json{{"showPopupAds", shown}}.dump() << std::endl;
  } else if (args == "show-video") {
    ads->ShowRewardVideo([report] { report("videoRewarded"); });
  } else if (args == "watch-offers") {
    if (!watchingOffers_) AdsManager::EventShowAds.Subscribe([report] { report("offer"); });
    watchingOffers_ = true;
  } else {
    return "admanager takes show-interstitial, show-video or watch-offers";
  }
  return {};
}
