/*
 * Starts the program through a shell and gathers its exit code, both output streams and the JSON
 * it printed. RunGame writes its script to a file and calls RunProgram, which calls RunBinary,
 * where the process is run and read. RunGame and RunBinary each use a temporary folder that is
 * removed on return.
 */
#include "common/run_game.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testing_support {

TempDir::TempDir() {
  char pattern[] = "/tmp/quarrimo-e2e-XXXXXX";
  path = mkdtemp(pattern);
}

TempDir::~TempDir() {
  std::filesystem::remove_all(path);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

GameRun RunProgram(const std::string& args, const std::string& env) {
  return RunBinary(QUARRIMO_BINARY, args, env);
}

GameRun RunBinary(const std::string& binary, const std::string& args, const std::string& env) {
  GameRun run;
  TempDir work;
  std::string errFile = work.path + "/stderr.txt";
  std::string cmd = env + " '" + binary + "' " + args + " 2>'" + errFile + "'";
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return run;
  char buf[4096];
  size_t n;
  // Stdout is read to its end before pclose, since a child blocked on a full pipe would never
  // exit. Stderr goes to a file, which leaves a single pipe to drain.
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
    run.out.append(buf, n);
  int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream errIn(errFile);
  std::stringstream errBuf;
  errBuf << errIn.rdbuf();
  run.err = errBuf.str();
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded() && (j.is_object() || j.is_array())) run.dumps.push_back(j);
  }
  return run;
}

GameRun RunGame(const std::string& dataDir, const std::string& script,
                const std::string& extraArgs) {
  TempDir work;
  std::string scriptFile = work.path + "/run.script";
  // The unnamed stream closes at the end of this statement, so the script is on disk before the
  // program starts.
  std::ofstream(scriptFile) << script;
  return RunProgram("--headless --data-dir '" + dataDir + "' " + extraArgs + " --script '" +
                    scriptFile + "'");
}

std::vector<nlohmann::json> DumpsWith(const GameRun& run, const char* member) {
  std::vector<nlohmann::json> out;
  for (const nlohmann::json& d : run.dumps)
    if (d.is_object() && d.contains(member)) out.push_back(d);
  return out;
}

}  // namespace testing_support
