// Runs the quarrimo program, headless with a script or with arguments of its own, for end-to-end
// tests.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testing_support {

struct GameRun {
  int exitCode = -1;
  std::string out;                    // standard output
  std::string err;                    // standard error
  std::vector<nlohmann::json> dumps;  // every stdout line that parses as JSON
};

// From the start of the program into the world scene, then to the end of its start-up wait.
inline constexpr const char* kEnterWorldScript = R"(
frames 1
wait 8.5
click BtnStart
frames 3
wait ready
)";

// Runs `<env> quarrimo <args>`; the shell reads both, so quote paths in them. `env` sets
// variables for the program, e.g. "SDL_VIDEODRIVER=offscreen".
GameRun RunProgram(const std::string& args, const std::string& env = "");
// The same for another copy of the program (an installed one).
GameRun RunBinary(const std::string& binary, const std::string& args, const std::string& env = "");

// Runs `quarrimo --headless --data-dir DIR <extra> --script <file with script>`.
GameRun RunGame(const std::string& dataDir, const std::string& script,
                const std::string& extraArgs = "");

// A fresh temporary folder (removed by the caller's TempDir destructor).
struct TempDir {
  TempDir();
  ~TempDir();
  std::string path;
};

// The run's dumps that are objects holding `member`, in the order they were printed.
std::vector<nlohmann::json> DumpsWith(const GameRun& run, const char* member);

// The bytes of a file; empty when it cannot be read.
std::string ReadText(const std::string& path);

}  // namespace testing_support
