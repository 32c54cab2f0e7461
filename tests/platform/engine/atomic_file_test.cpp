#include "platform/engine/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

// The id of a process that has ended (and been reaped), so none runs under it for now.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// A write killed between creating its temporary file and renaming it leaves "NAME.tmp-PID";
// the next start removes those whose writer is gone and nothing else.
TEST(AtomicFile, StaleTemporariesOfEndedWritersAreRemovedAndNothingElse) {
  const fs::path dir =
      fs::temp_directory_path() / ("quarrimo-atomic-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string ended = std::to_string(EndedProcess());
  const std::string self = std::to_string(::getpid());
  const std::string parent = std::to_string(::getppid());  // runs while this test does
  // A new preference store is made under such a name too, with SQLite's journals beside it.
  const std::vector<std::string> gone = {"w.qworld.tmp-" + ended,
                                         "notifications.json.tmp-" + self,
                                         "prefs.sqlite.tmp-" + ended,
                                         "prefs.sqlite.tmp-" + ended + "-journal",
                                         "prefs.sqlite.tmp-" + ended + "-wal",
                                         "prefs.sqlite.tmp-" + ended + "-shm"};
  const std::vector<std::string> kept = {"x.qworld.tmp-" + parent,
                                         "x.qworld",
                                         "y.qworld.tmp-",
                                         "y.qworld.tmp-0" + ended,
                                         "y.qworld.tmp-12ab",
                                         ".tmp-" + ended,
                                         "y.qworld.tmp-99999999999999999999",
                                         "y.qworld.tmp-" + ended + "-log"};
  for (const auto& names : {gone, kept}) {
    for (const std::string& n : names)
      std::ofstream(dir / n) << "partial";
  }
  fs::create_directories(dir / ("folder.tmp-" + ended));  // only files are ever written

  std::vector<fs::path> removed = RemoveStaleTemporaries(dir);
  std::vector<std::string> names;
  for (const fs::path& p : removed)
    names.push_back(p.filename().string());
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected = gone;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  for (const std::string& n : gone)
    EXPECT_FALSE(fs::exists(dir / n)) << n;
  for (const std::string& n : kept)
    EXPECT_TRUE(fs::exists(dir / n)) << n;
  EXPECT_TRUE(fs::is_directory(dir / ("folder.tmp-" + ended)));

  // A folder that is not there is no error.
  EXPECT_TRUE(RemoveStaleTemporaries(dir / "missing").empty());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace engine
