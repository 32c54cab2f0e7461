// The automation driver: runs a script of one command a line against the frame loop.
// '#' starts a comment. A command that is unknown or has bad arguments stops the run with
// the line number and a message.
#pragma once

#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <string_view>

namespace engine {
class Runtime;
}

struct ScriptContext {
  engine::Runtime& runtime;
  std::ostream& out;                // dumps and `say` lines
  std::function<void(int)> frames;  // steps N frames of the game loop
  double fixedStep = 1.0 / 60;
  bool quit = false;
};

// Runs one command; returns an error text, empty on success.
using ScriptCommand = std::function<std::string(std::string_view args, ScriptContext&)>;

class ScriptRunner {
 public:
  ScriptRunner();  // with the built-in commands
  // Adds or replaces a command (later layers add theirs: clock, ads, world actions...).
  void Add(const std::string& name, ScriptCommand command);
  // Runs the script; false after printing "<source>:<line>: <message>" to `err`.
  bool Run(std::istream& script, const std::string& source, ScriptContext& ctx, std::ostream& err);
  // Runs one line (no comment stripping); returns the error text.
  std::string RunLine(std::string_view line, ScriptContext& ctx);

 private:
  std::map<std::string, ScriptCommand, std::less<>> commands_;
};

// Helpers for command handlers.
std::string_view Trim(std::string_view s);
bool ParseDouble(std::string_view s, double& out);  // locale independent
bool ParseInt(std::string_view s, long long& out);
