// The composition root: opens the profile, registers the types, loads the content, wires the
// platform services to the runtime and runs the frame loop (headless or in a window).
#pragma once

#include "app/cli_options.h"

#include <iosfwd>
#include <memory>

namespace engine {
class Runtime;
}
namespace desktop {
class Display;
}
class FrameLoop;

// One run of the game, set up and held in one place (on the heap: the browser's frames call
// back into it after the function that opened it has returned).
class GameSession {
 public:
  // Sets the run up as the command line asks. Null on failure, with the reason on standard
  // error and the process exit code in `exitCode`.
  static std::unique_ptr<GameSession> Open(const CliOptions& options, int& exitCode);
  ~GameSession();  // the runtime shuts down before the services it uses

  // Runs the script, the window's play or the headless demo; the process exit code.
  int Run();
  // Runs automation commands (a script's lines, none that asks for frames) at once, their
  // output to `out`; false, with the error on standard error, when one fails.
  bool RunCommands(std::istream& in, std::ostream& out);
  engine::Runtime& Runtime();
  desktop::Display& Display();
  FrameLoop& Loop();  // the browser ticks it once an animation frame

 private:
  struct Parts;
  GameSession();
  std::unique_ptr<Parts> parts_;
};

// Runs the game as the command line asks; returns the process exit code.
int RunGame(const CliOptions& options);
