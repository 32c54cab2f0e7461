#include "app/game_app.h"

#include <fstream>
#include <iostream>
#include <memory>

#include "app/app_platform.h"
#include "app/profile.h"
#include "app/register_types.h"
#include "app/script_runner.h"
#include "frame/ilog.h"
#include "frame/scene_id.h"
#include "platform/engine/log.h"
#include "platform/engine/preference_store.h"
#include "platform/engine/runtime.h"

namespace {

constexpr double kFixedStep = 1.0 / 60;

int RunScript(ScriptRunner& runner, engine::Runtime& rt, std::istream& in,
              const std::string& source) {
  ScriptContext ctx{rt, std::cout, [&rt](int n) {
                      for (int i = 0; i < n; ++i)
                        rt.Step(kFixedStep);
                    }};
  ctx.fixedStep = kFixedStep;
  return runner.Run(in, source, ctx, std::cerr) ? 0 : 2;
}

}  // namespace

int RunGame(const CliOptions& options) {
  ILog::IsDebug = options.debugLog;

  Profile profile;
  std::string error;
  if (!PrepareProfile(options.dataDir, profile, error)) {
    std::cerr << "quarrimo: " << error << "\n";
    return 1;
  }
  std::unique_ptr<engine::PreferenceStore> prefs =
      engine::PreferenceStore::Open(profile.prefsFile, &error);
  if (!prefs) {
    std::cerr << "quarrimo: " << error << "\n";
    return 1;
  }

  RegisterAllTypes();
  engine::RuntimeOptions runtimeOptions;
  if (!options.contentDir.empty()) runtimeOptions.contentRoot = options.contentDir;
  AppPlatform platform;
  if (!platform.Init(options.clock, runtimeOptions.contentRoot, error)) {
    std::cerr << "quarrimo: " << error << "\n";
    return 1;
  }
  engine::Runtime rt(runtimeOptions);
  rt.SetPrefs(prefs.get());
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

  ScriptRunner runner;
  platform.AddCommands(runner);
  if (!options.script.empty()) {
    if (options.script == "-") return RunScript(runner, rt, std::cin, "<stdin>");
    std::ifstream file(options.script);
    if (!file) {
      std::cerr << "quarrimo: cannot read the script " << options.script << "\n";
      return 2;
    }
    return RunScript(runner, rt, file, options.script);
  }
  // No script: the built-in demo plays headless and says what happens.
  std::string demo = rt.GetContent().Root() + "/demo/demo.script";
  std::ifstream file(demo);
  if (!file) {
    std::cerr << "quarrimo: cannot read the demo script " << demo << "\n";
    return 1;
  }
  if (!options.headless) {
    std::cout << "No window in this build yet: playing the demo headless.\n";
  }
  return RunScript(runner, rt, file, demo);
}
