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

// Runs `quarrimo <args>`; the shell reads `args`, so quote paths in it.
GameRun RunProgram(const std::string& args);

// Runs `quarrimo --headless --data-dir DIR <extra> --script <file with script>`.
GameRun RunGame(const std::string& dataDir, const std::string& script,
                const std::string& extraArgs = "");

// A fresh temporary folder (removed by the caller's TempDir destructor).
struct TempDir {
  TempDir();
  ~TempDir();
  std::string path;
};

}  // namespace testing_support
