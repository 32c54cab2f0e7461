#include "app/game_app.h"

#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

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
#include "frame/pause_popup.h"
#include "frame/scene_id.h"
#include "frame/settings_record.h"
#include "platform/engine/log.h"
#include "platform/engine/preference_store.h"
#include "platform/engine/runtime.h"
#include "platform/services/notification_file.h"
#include "platform/voxel/world_services.h"
#include "sample/debug_position.h"
#include "world/world_hooks.h"
#include "world/world_hud.h"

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
  AppPlatformScreen(AppPlatform& platform, engine::PreferenceStore* prefs)
      : platform_(platform), prefs_(prefs) {}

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
  void SetMuted(bool muted) override {
    if (std::string error = SettingsRecord::Set(prefs_, "mute", muted ? "on" : "off");
        !error.empty())
      engine::Log::Warning("mute: " + error);
  }

 private:
  // The player's taps act as the automation's `ads` command does.
  void Command(const char* command) {
    if (std::string error = platform_.Ads().ApplyCommand(command); !error.empty())
      engine::Log::Warning("ads " + std::string(command) + ": " + error);
  }
  AppPlatform& platform_;
  engine::PreferenceStore* prefs_;
};

}  // namespace

// Everything a run holds, in the order it is built (and torn down in reverse).
struct GameSession::Parts {
  CliOptions options;
  Profile profile;
  ProfileLock lock;  // held until the very end, after the closing save
  std::unique_ptr<engine::PreferenceStore> prefs;
  voxel::WorldServices world;  // handed to the runtime like the store
  AppPlatform platform;
  // Both outlive the runtime that plays through them.
  std::unique_ptr<OpenAlSound> sound;
  engine::RecordingSound silentSound;  // `dump sounds` reads what a silent run asked for
  std::optional<engine::Runtime> rt;
  // The services outlive every hook that runs while the runtime shuts down.
  struct DetachAtEnd {
    DetachAtEnd(AppPlatform& platform, engine::Runtime& runtime) : p(platform), rt(runtime) {}
    DetachAtEnd(const DetachAtEnd&) = delete;
    AppPlatform& p;
    engine::Runtime& rt;
    ~DetachAtEnd() {
      rt.Shutdown();
      p.Detach();
    }
  };
  std::optional<DetachAtEnd> detachAtEnd;
  std::optional<desktop::Display> display;
  std::optional<AppPlatformScreen> platformScreen;
  // The picture of each save; forgotten before the display goes, as the world scene's own
  // save at the end of the run comes later.
  struct ForgetPicture {
    explicit ForgetPicture(voxel::WorldServices& world) : w(world) {}
    ForgetPicture(const ForgetPicture&) = delete;
    voxel::WorldServices& w;
    ~ForgetPicture() { w.takePicture = nullptr; }
  };
  std::optional<ForgetPicture> forgetPicture;
  // The world scene's closing save, made while its picture can still be taken; the scene's own
  // at its end then finds nothing left to write. What could not be saved is said on the way out.
  struct CloseWorld {
    CloseWorld() = default;
    CloseWorld(const CloseWorld&) = delete;
    ~CloseWorld() {
      WorldHud* hud = WorldHud::Current();
      if (!hud || !hud->Session()) return;
      if (voxel::SaveResult r = hud->CloseSave(); !r) {
        std::cerr << "quarrimo: the world " << hud->Session()->saveFileName
                  << " was not saved: " << r.error << "\n";
      }
    }
  };
  std::optional<CloseWorld> closeWorld;
  ScriptRunner runner;
  std::optional<FrameLoop> loop;
};

GameSession::GameSession() : parts_(std::make_unique<Parts>()) {}
GameSession::~GameSession() = default;

engine::Runtime& GameSession::Runtime() {
  return *parts_->rt;
}

desktop::Display& GameSession::Display() {
  return *parts_->display;
}

FrameLoop& GameSession::Loop() {
  return *parts_->loop;
}

std::unique_ptr<GameSession> GameSession::Open(const CliOptions& options, int& exitCode) {
  ILog::IsDebug = options.debugLog;
  std::unique_ptr<GameSession> session(new GameSession());
  Parts& g = *session->parts_;
  g.options = options;
  exitCode = 1;

  std::string error;
  if (!PrepareProfile(options.dataDir, g.profile, error) || !g.lock.Take(g.profile.dir, error)) {
    std::cerr << "quarrimo: " << error << "\n";
    return nullptr;
  }
  g.world.savesFolder = g.profile.worldsDir;
  g.prefs = engine::PreferenceStore::Open(g.profile.prefsFile, &error);
  if (!g.prefs) {
    std::cerr << "quarrimo: " << error << "\n";
    return nullptr;
  }

  RegisterAllTypes();
  engine::RuntimeOptions runtimeOptions;
  runtimeOptions.contentRoot = FindContent(options.contentDir, error);
  if (runtimeOptions.contentRoot.empty()) {
    std::cerr << "quarrimo: " << error << "\n";
    return nullptr;
  }
  if (!g.platform.Init(options.clock, runtimeOptions.contentRoot, error)) {
    std::cerr << "quarrimo: " << error << "\n";
    return nullptr;
  }
  g.platform.OpenNotifications(g.profile.dir + "/" + services::kNotificationFileName);
  engine::Runtime& rt = g.rt.emplace(runtimeOptions);
  rt.SetPrefs(g.prefs.get());
  InstallWorldHooks(g.world.hooks);
  rt.SetService(&g.world);
  SettingsRecord::Load(*g.prefs);
  g.platform.Attach(rt);
  g.detachAtEnd.emplace(g.platform, rt);

  std::vector<std::string> contentErrors = rt.GetContent().ValidateAll();
  if (!contentErrors.empty()) {
    for (const std::string& e : contentErrors)
      std::cerr << "quarrimo: " << e << "\n";
    return nullptr;
  }

  if (!rt.LoadScene(SceneName(SCENE::LOADING))) {
    std::cerr << "quarrimo: " << rt.LastSceneError() << "\n";
    return nullptr;
  }

  desktop::DisplayOptions displayOptions;
  displayOptions.headless = options.headless;
  desktop::ParseWindowSize(options.windowSize, displayOptions.width, displayOptions.height);
  displayOptions.contentRoot = rt.GetContent().Root();
  displayOptions.screenshotsDir = g.profile.screenshotsDir;
  desktop::Display& display = g.display.emplace(displayOptions);
  display.SetPlatform(&g.platformScreen.emplace(g.platform, g.prefs.get()));
  if (std::string note; !display.OpenWindow(note) && !note.empty()) {
    std::cerr << "quarrimo: no window (" << note << "); running headless\n";
  }
  // Sound plays when a player plays in a window; scripted and headless runs, and machines
  // without an audio device, are silent.
  rt.SetSound(&g.silentSound);
  if (display.Windowed() && options.script.empty()) {
    std::string soundError;
    g.sound = OpenAlSound::Open(rt.GetContent().Root() + "/sounds", soundError);
    if (g.sound) rt.SetSound(g.sound.get());
    if (!soundError.empty()) {
      engine::Log::Warning("sound: " + soundError + (g.sound ? "" : "; the game runs silent"));
    }
  }
  SettingsRecord::Apply();  // the stored volumes and mute reach the player just set

  g.world.takePicture = [&display, &rt](const std::filesystem::path& path) {
    return display.WorldPicture(rt, path.string());
  };
  g.forgetPicture.emplace(g.world);
  g.closeWorld.emplace();

  g.platform.AddCommands(g.runner);
  AddWorldCommands(g.runner);
  AddSettingsCommands(g.runner);
  AddSampleCommands(g.runner);
  AddDisplayCommands(g.runner, display, options.script.empty());
  g.loop.emplace(rt, &display);
  exitCode = 0;
  return session;
}

int GameSession::Run() {
  Parts& g = *parts_;
  desktop::Display& display = *g.display;
  FrameLoop& loop = *g.loop;
  const CliOptions& options = g.options;
  if (!options.script.empty()) {
    if (options.script == "-") return RunScript(g.runner, loop, display, std::cin, "<stdin>");
    std::ifstream file(options.script);
    if (!file) {
      std::cerr << "quarrimo: cannot read the script " << options.script << "\n";
      return 2;
    }
    return RunScript(g.runner, loop, display, file, options.script);
  }
  if (display.Windowed()) return RunToEnd(loop, &display);
  // No window and no script: the built-in demo plays headless and says what happens.
  std::string demo = g.rt->GetContent().Root() + "/demo/demo.script";
  std::ifstream file(demo);
  if (!file) {
    std::cerr << "quarrimo: cannot read the demo script " << demo << "\n";
    return 1;
  }
  if (!options.headless) std::cout << "No display: playing the demo headless.\n";
  return RunScript(g.runner, loop, display, file, demo);
}

bool GameSession::RunCommands(std::istream& in, std::ostream& out) {
  ScriptContext ctx(*parts_->rt, out);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (std::string error = parts_->runner.RunLine(line, ctx); !error.empty()) {
      std::cerr << "quarrimo: " << line << ": " << error << "\n";
      return false;
    }
  }
  return true;
}

int RunGame(const CliOptions& options) {
  int code = 0;
  std::unique_ptr<GameSession> session = GameSession::Open(options, code);
  if (!session) return code;
  // A desktop program ends by itself: the pause popup's Quit closes it as its window would,
  // and the world scene's end saves the world.
  desktop::Display& display = session->Display();
  PausePopup::quitGame = [&display] { display.RequestClose(); };
  code = session->Run();
  PausePopup::quitGame = {};
  return code;
}
