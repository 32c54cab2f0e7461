// The browser's entry point: the same game as the desktop's, its profile in the page's
// persistent storage (mounted at /profile by the page before this runs), its content preloaded
// at /content, and its frames driven by the browser's animation frames.
#include <emscripten/emscripten.h>

#include <iostream>
#include <memory>
#include <sstream>

#include "app/cli_options.h"
#include "app/desktop/display.h"
#include "app/frame_loop.h"
#include "app/game_app.h"
#include "platform/engine/durable_write.h"
#include "world/world_hud.h"

namespace {

GameSession* session = nullptr;  // lives as long as the page
float shownScale = -1;           // as the page last heard it
int shownWorldWidth = -1, shownWorldHeight = -1;
bool profileWritten = false;

// Shows a failure on the page (and in its console).
void Report(const char* what) {
  std::cerr << "quarrimo: " << what << "\n";
  EM_ASM({ Module.quarrimoReport(UTF8ToString($0)); }, what);
}

// A phone's browser may drop a hidden page without a word: the open world is saved at once.
void SaveRunningWorld() {
  WorldHud* hud = WorldHud::Current();
  voxel::WorldSession* s = hud ? hud->Session().get() : nullptr;
  if (!s) return;
  if (voxel::SaveResult r = hud->Autosave().SaveNow(*s); !r)
    Report(("the world " + s->saveFileName + " could not be saved: " + r.error).c_str());
}

// One animation frame: one frame of the game's loop (the world saves itself a few seconds
// after an edit), then what it wrote goes to the persistent storage.
void Frame() {
  session->Loop().Tick();
  const desktop::Frontend& frontend = *session->Display().GetFrontend();
  // The page, the browser test and the benchmark read the render scale and the world's pixels
  // (the UI has the canvas's).
  const desktop::Compositor::Report& drawn = frontend.Composition().Last();
  if (frontend.RenderScaleNow() != shownScale || drawn.worldWidth != shownWorldWidth ||
      drawn.worldHeight != shownWorldHeight) {
    shownScale = frontend.RenderScaleNow();
    shownWorldWidth = drawn.worldWidth;
    shownWorldHeight = drawn.worldHeight;
    EM_ASM(
        {
          Module.quarrimoRenderScale = $0;
          Module.quarrimoWorldWidth = $1;
          Module.quarrimoWorldHeight = $2;
        },
        shownScale, shownWorldWidth, shownWorldHeight);
  }
  // Whatever this frame committed goes to the persistent storage now, in one copy.
  if (profileWritten) {
    profileWritten = false;
    EM_ASM(Module.quarrimoSaveProfile());
  }
}

// The page's audio contexts, for the page to start on the player's first gesture (a browser
// keeps a page's audio suspended until then).
void ShareAudioContexts() {
  EM_ASM({
    Module.quarrimoAudioContexts = function() {
      if (typeof AL == "undefined") return [];
      return Object.keys(AL.contexts).map(function(id) { return AL.contexts[id].audioCtx; });
    };
  });
}

}  // namespace

extern "C" {

// The page is being hidden or closed: the open world is saved under its own name (the one the
// next start opens), and the profile goes to the persistent storage.
EMSCRIPTEN_KEEPALIVE void quarrimo_page_hidden() {
  SaveRunningWorld();
  profileWritten = false;
  EM_ASM(Module.quarrimoSaveProfile());
}

// Runs automation command lines (as a script has them) and prints what they print, for the
// browser's console and the browser test.
EMSCRIPTEN_KEEPALIVE int quarrimo_command(const char* lines) {
  if (!session) return 0;
  std::istringstream in(lines);
  return session->RunCommands(in, std::cout) ? 1 : 0;
}

}  // extern "C"

int main() {
  engine::SetDurableWriteHook([] { profileWritten = true; });
  CliOptions options;
  options.dataDir = "/profile";
  options.contentDir = "/content";
  int code = 0;
  session = GameSession::Open(options, code).release();
  if (!session) {
    Report("the game could not start (see the console)");
    return code;
  }
  if (!session->Display().GetFrontend()) {
    Report("this browser could not start WebGL 2");
    return 1;
  }
  ShareAudioContexts();
  emscripten_set_main_loop(Frame, 0, false);
  return 0;
}
