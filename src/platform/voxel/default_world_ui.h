// The world engine's default in-world UI: a console with its commands ("Save NAME", "Load
// NAME", "Help"), a status line, the initialisation panel shown until the start-up wait ends,
// a frame counter and the selected item's line. The game's HUD derives from it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/tracked.h"
#include "platform/engine/ui/text_label.h"
#include "platform/voxel/world_ui.h"

namespace voxel {

struct WorldSession;

class DefaultWorldUi : public WorldUi {
 public:
  // Scene references; any may be empty.
  engine::Ref<engine::Object> objConsole;     // shown while the console is open
  engine::Ref<engine::TextLabel> txtConsole;  // the console's last lines
  engine::Ref<engine::TextLabel> txtStatus;   // the status line
  engine::Ref<engine::Object> objInitPanel;   // shown until the world is ready
  engine::Ref<engine::TextLabel> txtFrameCounter;
  engine::Ref<engine::TextLabel> txtItem;  // the selected item and its quantity
  float statusSeconds = 4;                 // a status message shows this long
  int consoleLines = 8;                    // lines kept in the console

  // The running world's UI when it is a default one (or derives from it), else nullptr.
  static DefaultWorldUi* Current() { return dynamic_cast<DefaultWorldUi*>(WorldUi::Current()); }

  // Runs one console line; returns the reply, which also goes to the console and the status.
  std::string ExecuteConsoleCommand(std::string_view text);
  void ShowStatus(std::string text);
  const std::string& Status() const { return status_; }  // empty once it has timed out
  const std::vector<std::string>& ConsoleLog() const { return log_; }
  void ToggleConsole();
  bool ConsoleOpen() const { return consoleOpen_; }
  int FramesPerSecond() const { return fps_; }
  // The running world's session (what saving needs), kept while the world component goes
  // first; null before a world ran.
  const std::shared_ptr<WorldSession>& Session() const { return session_; }

  // The engine's own steps when the start-up wait ends: the panel goes, a welcome shows.
  void OnWorldReady();
  // Redraws the selected item's line (the engine calls it when items change).
  void RefreshItemLine();

 protected:
  void OnCreate() override;  // WorldUi's, then InitUi
  void OnFrame() override;
  void OnDisabled() override;
  // The UI initialisation: console and item state reset, reference checks, frame counter
  // reset. A derived UI calls this first, then does its own part.
  virtual void InitUi();
  // A command the console does not know itself; `words` is the line split at blanks. Return
  // false to have it reported unknown.
  virtual bool RunCommand(const std::vector<std::string>& words, std::string& reply);

 private:
  void Write(const std::string& line);
  std::shared_ptr<WorldSession> session_;  // saving works while the world component is gone
  std::vector<std::string> log_;
  std::string status_;
  double statusUntil_ = 0;
  bool consoleOpen_ = false;
  int fps_ = 0;
  int framesCounted_ = 0;
  double countStart_ = 0;
};

}  // namespace voxel
