/*
 * Keeps the console log, the timed status line, the frame counter and the selected item's line in
 * step with the running world. OnCreate resets everything through InitUi; OnFrame then measures
 * the frame rate and clears an expired status. A console line goes through ExecuteConsoleCommand,
 * which echoes it, runs it, and sends the reply to both the log and the status line. Labels and
 * panels are tested before use, so the state advances even where a scene reference is empty.
 */
#include "platform/voxel/default_world_ui.h"

#include <cctype>
#include <cmath>
#include <sstream>

#include "platform/engine/log.h"
#include "platform/engine/player_settings.h"
#include "platform/engine/runtime.h"
#include "platform/voxel/voxel_world.h"

namespace voxel {

namespace {

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  for (std::string w; in >> w;)
    words.push_back(w);
  return words;
}

std::string Lower(std::string s) {
  // tolower is undefined for negative values, which a plain char above 127 can be, hence the
  // unsigned step.
  for (char& c : s)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Stream formatting drops trailing zeros: 3 shows as "3", where std::to_string would give
// "3.000000".
std::string Quantity(float q) {
  std::ostringstream out;
  out << q;
  return out.str();
}

}  // namespace

void DefaultWorldUi::OnCreate() {
  WorldUi::OnCreate();
  InitUi();
}

void DefaultWorldUi::InitUi() {
  log_.clear();
  status_.clear();
  consoleOpen_ = false;
  if (objConsole) objConsole->SetActive(false);
  if (txtConsole) txtConsole->text.clear();
  if (txtStatus) txtStatus->text.clear();
  const VoxelWorld* world = VoxelWorld::Current();
  if (objInitPanel) objInitPanel->SetActive(!world || !world->IsReady());
  if (!txtStatus) engine::Log::Warning("world UI: no status line (txtStatus) is set");
  fps_ = 0;
  framesCounted_ = 0;
  countStart_ = Rt().Time().unscaledTime;
  if (txtFrameCounter) txtFrameCounter->text.clear();
  RefreshItemLine();
}

void DefaultWorldUi::OnDisabled() {
  // No input reaches a disabled console.
  consoleOpen_ = false;
  if (objConsole) objConsole->SetActive(false);
}

void DefaultWorldUi::OnFrame() {
  const engine::FrameTime& t = Rt().Time();
  // Overwritten only while a world exists, so the last session outlives its world and can still be
  // saved.
  if (VoxelWorld* w = VoxelWorld::Current()) session_ = w->Session();
  ++framesCounted_;
  if (t.unscaledTime - countStart_ >= 1.0) {
    // Divides by the time really elapsed, as the window usually overruns a second: 90 frames in
    // 1.5 s give 60.
    fps_ = static_cast<int>(std::lround(framesCounted_ / (t.unscaledTime - countStart_)));
    framesCounted_ = 0;
    countStart_ = t.unscaledTime;
    if (txtFrameCounter) txtFrameCounter->text = std::to_string(fps_) + " FPS";
  }
  // A counter on this UI's own object is left alone, because hiding it would switch the whole UI
  // off with it.
  if (engine::TextLabel* counter = txtFrameCounter.Get();
      counter && &counter->Owner() != &Owner()) {
    const bool shown = engine::PlayerSettings::Current().showFrameRate;
    if (counter->Owner().IsActive() != shown) counter->Owner().SetActive(shown);
  }
  if (!status_.empty() && t.time >= statusUntil_) {
    status_.clear();
    if (txtStatus) txtStatus->text.clear();
  }
}

void DefaultWorldUi::OnWorldReady() {
  if (objInitPanel) objInitPanel->SetActive(false);
  const VoxelWorld* w = VoxelWorld::Current();
  std::string welcome = "Welcome to " + (w ? w->worldName : std::string("the world"));
  if (w && !w->Notice().empty()) welcome += ". " + w->Notice();
  ShowStatus(welcome);
  RefreshItemLine();
}

void DefaultWorldUi::RefreshItemLine() {
  if (!txtItem) return;
  PlayerItems* items = PlayerItems::Current();
  const InventoryItem* e = items ? items->Selected() : nullptr;
  txtItem->text = e && e->item ? ShownName(*e->item) + " x" + Quantity(e->quantity) : "";
}

void DefaultWorldUi::ShowStatus(std::string text) {
  status_ = std::move(text);
  statusUntil_ = Rt().Time().time + statusSeconds;
  if (txtStatus) txtStatus->text = status_;
}

void DefaultWorldUi::ToggleConsole() {
  consoleOpen_ = !consoleOpen_;
  if (objConsole) objConsole->SetActive(consoleOpen_);
}

void DefaultWorldUi::Write(const std::string& line) {
  log_.push_back(line);
  // At least one line stays, even if consoleLines is zero or negative. With 8 to keep and 9
  // logged, the oldest one goes.
  const size_t keep = static_cast<size_t>(std::max(1, consoleLines));
  if (log_.size() > keep) log_.erase(log_.begin(), log_.end() - static_cast<std::ptrdiff_t>(keep));
  if (txtConsole) {
    std::string all;
    for (const std::string& l : log_)
      all += (all.empty() ? "" : "\n") + l;
    txtConsole->text = all;
  }
}

std::string DefaultWorldUi::ExecuteConsoleCommand(std::string_view text) {
  // Splitting at blanks means a world name is a single word: "save My World" makes three words and
  // gets the usage reply.
  const std::vector<std::string> words = Words(text);
  if (words.empty()) return {};
  Write("> " + std::string(text));
  VoxelWorld* world = VoxelWorld::Current();
  if (world) session_ = world->Session();
  // Only the command ignores case; the name in words[1] is passed on as typed.
  const std::string command = Lower(words[0]);
  std::string reply;
  if (command == "save" || command == "load") {
    const bool save = command == "save";
    bool done = false;
    if (words.size() != 2) {
      reply = save ? "Save takes one name: Save NAME" : "Load takes one name: Load NAME";
    } else if (save) {
      // Saving needs just the kept session, while loading below needs a live world.
      if (!session_) {
        reply = "There is no world to save.";
      } else {
        const SaveResult r = session_->Save(words[1]);
        done = r.ok;
        reply = r ? "World saved as " + words[1] : "Not saved: " + r.error;
      }
    } else if (!world) {
      reply = "There is no world to load into.";
    } else {
      const SaveResult r = world->LoadWorld(words[1]);
      done = r.ok;
      reply = r ? "World " + words[1] + " loaded" : "Not loaded: " + r.error;
    }
    if (done) {
      engine::Log::Info("console: " + reply);
    } else {
      engine::Log::Warning("console: " + reply);
    }
  } else if (command == "help") {
    reply = "Commands: Save NAME, Load NAME, Help";
  } else if (!RunCommand(words, reply)) {
    reply = "Unknown command '" + words[0] + "'. Try Help.";
  }
  Write(reply);
  ShowStatus(reply);
  return reply;
}

bool DefaultWorldUi::RunCommand(const std::vector<std::string>&, std::string&) {
  return false;
}

}  // namespace voxel
