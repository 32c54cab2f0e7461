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
  ScriptContext(engine::Runtime& rt, std::ostream& o) : runtime(rt), out(o) {}

  engine::Runtime& runtime;
  std::ostream& out;  // dumps and `say` lines
  double fixedStep = 1.0 / 60;
  bool quit = false;

  // Asks for n frames of the game loop before the next command runs.
  void Frames(int n) { framesWanted += n; }
  // Frames until `done` holds (checked before each), at most `limit` of them; then
  // `timedOut` gives the error that stops the run (empty: the run goes on).
  void WaitUntil(std::function<bool()> done, int limit, std::function<std::string()> timedOut);

  // Read by the script between commands.
  int framesWanted = 0;
  std::function<bool()> until;
  int untilLeft = 0;
  std::function<std::string()> untilTimedOut;
};

// Runs one command; returns an error text, empty on success.
using ScriptCommand = std::function<std::string(std::string_view args, ScriptContext&)>;

class ScriptRunner {
 public:
  ScriptRunner();  // with the built-in commands
  // Adds or replaces a command (later layers add theirs: clock, ads, world actions...).
  void Add(const std::string& name, ScriptCommand command);
  // Runs one line (no comment stripping); returns the error text.
  std::string RunLine(std::string_view line, ScriptContext& ctx);

 private:
  std::map<std::string, ScriptCommand, std::less<>> commands_;
};

// A script being run, one stretch of commands at a time: the frame loop asks before each frame.
class Script {
 public:
  // All must outlive the script.
  Script(ScriptRunner& runner, std::istream& in, std::string source, ScriptContext& ctx,
         std::ostream& err);
  // Runs commands up to the next that asks for frames. True: step one frame now. False: the
  // script is over (ended, quit, or failed after printing "<source>:<line>: <message>").
  bool BeforeFrame();
  bool Failed() const { return failed_; }

 private:
  bool Fail(const std::string& error);

  ScriptRunner& runner_;
  std::istream& in_;
  std::string source_;
  ScriptContext& ctx_;
  std::ostream& err_;
  std::string line_;
  int number_ = 0;
  bool failed_ = false;
};

// Helpers for command handlers.
std::string_view Trim(std::string_view s);
bool ParseDouble(std::string_view s, double& out);  // locale independent
bool ParseInt(std::string_view s, long long& out);
