#include "app/game_app.h"

#include <fstream>
#include <iostream>
#include <memory>

#include "app/app_platform.h"
#include "app/content_location.h"
#include "app/desktop/display.h"
#include "app/frame_loop.h"
#include "app/openal_sound.h"
#include "app/profile.h"
#include "app/register_types.h"
#include "app/sample_commands.h"
#include "app/script_runner.h"
#include "app/settings_commands.h"
#include "app/world_commands.h"
#include "frame/ilog.h"
#include "frame/scene_id.h"
#include "frame/settings_record.h"
#include "platform/engine/log.h"
#include "platform/engine/preference_store.h"
#include "platform/engine/runtime.h"
#include "platform/services/notification_file.h"
#include "platform/voxel/world_session.h"
#include "sample/debug_position.h"

namespace {

// Scripts step fixed frames with or without a window; closing the window ends the run.
int RunScript(ScriptRunner& runner, FrameLoop& loop, desktop::Display& display, std::istream& in,
              const std::string& source) {
  loop.RunScript(runner, in, source, std::cout, std::cerr);
  return RunToEnd(loop, &display);
}

// `screenshot [FILE]` and `timings [reset]`. The demo takes screenshots where it can and plays
// on where it cannot.
void AddDisplayCommands(ScriptRunner& runner, desktop::Display& display, bool optional) {
  runner.Add("screenshot [FILE]", [&display, optional](std::string_view args, ScriptContext& ctx) {
    std::string saved, error = display.Screenshot(ctx.runtime, args, saved);
    if (error.empty()) ctx.out << "Saved a screenshot: " << saved << std::endl;
    if (!error.empty() && optional) {
      ctx.out << "(No screenshot: " << error << ")" << std::endl;
      error.clear();
    }
    return error;
  });
  runner.Add("timings [reset]", [&display](std::string_view args, ScriptContext& ctx) {
    std::string line, error = display.Timings(args, line);
    if (!line.empty()) ctx.out << line << std::endl;
    return error;
  });
}

// The run's simulated ads and reminders as the display shows them, and the voxel probes'
// reports for its debug text.
class AppPlatformScreen : public desktop::PlatformScreen {
 public:
  explicit AppPlatformScreen(AppPlatform& platform) : platform_(platform) {}

  void ReadAds(services::AdScreenState& out) override { platform_.Ads().ReadShowing(out); }
  void CloseAd(bool skip) override { Command(skip ? "skip" : "close"); }
  void TapBanner() override { Command("click"); }
  uint64_t RemindersShown() const override {
    const services::ProfileNotifications* n = platform_.Notifications();
    return n ? n->ShowCount() : 0;
  }
  bool LatestReminder(std::string& title, std::string& text) const override {
    const services::ProfileNotifications* n = platform_.Notifications();
    std::optional<services::ShownNotification> shown = n ? n->LatestShown() : std::nullopt;
    if (!shown) return false;
    title = shown->title;
    text = shown->text;
    return true;
  }
  void DebugLines(std::string& out) const override {
    out.clear();
    for (const sample::DebugPosition* probe : sample::DebugPosition::All())
      if (probe->Owner().Name() == sample::DebugPosition::kMarkerName) probe->Report(out);
  }

 private:
  // The player's taps act as the automation's `ads` command does.
  void Command(const char* command) {
    if (std::string error = platform_.Ads().ApplyCommand(command); !error.empty())
      engine::Log::Warning("ads " + std::string(command) + ": " + error);
  }
  AppPlatform& platform_;
};

}  // namespace

int RunGame(const CliOptions& options) {
  ILog::IsDebug = options.debugLog;

  Profile profile;
  std::string error;
  if (!PrepareProfile(options.dataDir, profile, error)) {
    std::cerr << "quarrimo: " << error << "\n";
    return 1;
  }
  voxel::WorldSettings::savesFolder = profile.worldsDir;
  std::unique_ptr<engine::PreferenceStore> prefs =
      engine::PreferenceStore::Open(profile.prefsFile, &error);
  if (!prefs) {
    std::cerr << "quarrimo: " << error << "\n";
    return 1;
  }

  RegisterAllTypes();
  engine::RuntimeOptions runtimeOptions;
  runtimeOptions.contentRoot = FindContent(options.contentDir, error);
  if (runtimeOptions.contentRoot.empty()) {
    std::cerr << "quarrimo: " << error << "\n";
    return 1;
  }
  AppPlatform platform;
  if (!platform.Init(options.clock, runtimeOptions.contentRoot, error)) {
    std::cerr << "quarrimo: " << error << "\n";
    return 1;
  }
  platform.OpenNotifications(profile.dir + "/" + services::kNotificationFileName);
  // Both outlive the runtime that plays through them.
  std::unique_ptr<OpenAlSound> sound;
  engine::RecordingSound silentSound;  // `dump sounds` reads what a silent run asked for
  engine::Runtime rt(runtimeOptions);
  rt.SetPrefs(prefs.get());
  SettingsRecord::Load(*prefs);
  platform.Attach(rt);
  // The services outlive every hook that runs while the runtime shuts down.
  struct DetachAtEnd {
    AppPlatform& p;
    engine::Runtime& rt;
    ~DetachAtEnd() {
      rt.Shutdown();
      p.Detach();
    }
  } detachAtEnd{platform, rt};

  std::vector<std::string> contentErrors = rt.GetContent().ValidateAll();
  if (!contentErrors.empty()) {
    for (const std::string& e : contentErrors)
      std::cerr << "quarrimo: " << e << "\n";
    return 1;
  }

  if (!rt.LoadScene(SceneName(SCENE::LOADING))) {
    std::cerr << "quarrimo: " << rt.LastSceneError() << "\n";
    return 1;
  }

  desktop::DisplayOptions displayOptions;
  displayOptions.headless = options.headless;
  desktop::ParseWindowSize(options.windowSize, displayOptions.width, displayOptions.height);
  displayOptions.contentRoot = rt.GetContent().Root();
  displayOptions.screenshotsDir = profile.screenshotsDir;
  desktop::Display display(displayOptions);
  AppPlatformScreen platformScreen(platform);
  display.SetPlatform(&platformScreen);
  if (std::string note; !display.OpenWindow(note) && !note.empty()) {
    std::cerr << "quarrimo: no window (" << note << "); running headless\n";
  }
  // Sound plays when a player plays in a window; scripted and headless runs, and machines
  // without an audio device, are silent.
  rt.SetSound(&silentSound);
  if (display.Windowed() && options.script.empty()) {
    std::string soundError;
    sound = OpenAlSound::Open(rt.GetContent().Root() + "/sounds", soundError);
    if (sound) rt.SetSound(sound.get());
    if (!soundError.empty()) {
      engine::Log::Warning("sound: " + soundError + (sound ? "" : "; the game runs silent"));
    }
  }

  // The picture of each save; forgotten before the display goes, as the world scene's own
  // save at the end of the run comes later.
  voxel::WorldSettings::takePicture = [&display, &rt](const std::filesystem::path& path) {
    return display.WorldPicture(rt, path.string());
  };
  struct ForgetPicture {
    ~ForgetPicture() { voxel::WorldSettings::takePicture = nullptr; }
  } forgetPicture;

  ScriptRunner runner;
  platform.AddCommands(runner);
  AddWorldCommands(runner);
  AddSettingsCommands(runner);
  AddSampleCommands(runner);
  AddDisplayCommands(runner, display, options.script.empty());
  FrameLoop loop(rt, &display);
  if (!options.script.empty()) {
    if (options.script == "-") return RunScript(runner, loop, display, std::cin, "<stdin>");
    std::ifstream file(options.script);
    if (!file) {
      std::cerr << "quarrimo: cannot read the script " << options.script << "\n";
      return 2;
    }
    return RunScript(runner, loop, display, file, options.script);
  }
  if (display.Windowed()) return RunToEnd(loop, &display);
  // No window and no script: the built-in demo plays headless and says what happens.
  std::string demo = rt.GetContent().Root() + "/demo/demo.script";
  std::ifstream file(demo);
  if (!file) {
    std::cerr << "quarrimo: cannot read the demo script " << demo << "\n";
    return 1;
  }
  if (!options.headless) std::cout << "No display: playing the demo headless.\n";
  return RunScript(runner, loop, display, file, demo);
}
