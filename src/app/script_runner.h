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
#include <vector>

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

// The one table of automation commands. Each is registered once with its usage line, whose
// leading lower-case words name it: "frames N" is `frames`, "dump voxel X Y Z" the subject
// `voxel` of `dump`. A line runs the command its first two words name, else its first word.
class ScriptRunner {
 public:
  ScriptRunner();  // with the built-in commands
  // Registers a command under the name its usage line gives (later layers add theirs: clock,
  // ads, world actions...). NOTE: a name registered again replaces the earlier command.
  void Add(std::string usage, ScriptCommand command);
  // Runs one line (no comment stripping); returns the error text.
  std::string RunLine(std::string_view line, ScriptContext& ctx);
  std::vector<std::string> Usages() const;  // every command's usage line, as registered

 private:
  struct Entry {
    std::string usage;
    ScriptCommand command;
    size_t order = 0;        // of registration, for Usages
    bool arguments = false;  // the usage line shows arguments after the name
    bool builtIn = false;    // registered by the runner itself
  };
  std::string SubjectError(std::string_view name) const;  // `dump` without a known subject

  std::map<std::string, Entry, std::less<>> commands_;
  size_t added_ = 0;
  bool addingBuiltIns_ = true;
};

// The name a usage line gives: its leading words of lower-case letters, digits and '-' that
// begin with a letter, at most two ("dump ui PATH" -> "dump ui", "clock +1d" -> "clock").
std::string CommandName(std::string_view usage);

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
