#include "platform/engine/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/run_game.h"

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
                                         "w.png.tmp-" + ended + "-0123456789abcdef",
                                         "prefs.sqlite.tmp-" + ended + "-fedcba9876543210-wal",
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
                                         "y.qworld.tmp-" + ended + "-log",
                                         "y.qworld.tmp-" + ended + "-0123456789ABCDEF",
                                         "y.qworld.tmp-" + ended + "-0123456789abcde",
                                         "y.qworld.tmp-" + parent + "-0123456789abcdef"};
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

class ProfileFiles : public ::testing::Test {
 protected:
  static std::string Text(const fs::path& p) { return testing_support::ReadText(p); }
  testing_support::TempDir temp;
  fs::path dir = temp.path;
};

// Links planted where the game writes: at the name the temporary file had (the process id
// alone), and at the target itself. The file outside keeps its bytes; the target becomes a file.
TEST_F(ProfileFiles, WritesNeverGoThroughALink) {
  const fs::path outside = dir / "outside.txt";
  std::ofstream(outside) << "mine";
  const fs::path target = dir / "w.qworld";
  fs::create_symlink(outside, target.string() + ".tmp-" + std::to_string(::getpid()));
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(target, "saved", 5, &error)) << error;
  EXPECT_EQ(Text(outside), "mine");
  EXPECT_EQ(Text(target), "saved");

  const fs::path picture = dir / "w.png";
  fs::create_symlink(outside, picture);
  ASSERT_TRUE(WriteFileAtomically(picture, "png", 3, &error)) << error;
  EXPECT_EQ(Text(outside), "mine");
  EXPECT_FALSE(fs::is_symlink(picture));
  EXPECT_EQ(Text(picture), "png");

  // Nothing of the writes is left beside them but the planted link.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"outside.txt", "w.png", "w.qworld",
                                             "w.qworld.tmp-" + std::to_string(::getpid())}));
}

// Threads of one process replace one file at once: each write is whole, none fails on the
// other's temporary file.
TEST_F(ProfileFiles, ConcurrentWritesOfOneFileEachLandWhole) {
  const fs::path target = dir / "w.qworld";
  std::vector<std::thread> writers;
  std::vector<int> ok(8, 0);
  for (int t = 0; t < 8; ++t) {
    writers.emplace_back([&, t] {
      const std::string bytes(4096, static_cast<char>('a' + t));
      for (int i = 0; i < 20; ++i)
        ok[t] += WriteFileAtomically(target, bytes.data(), bytes.size(), nullptr) ? 1 : 0;
    });
  }
  for (std::thread& w : writers)
    w.join();
  EXPECT_EQ(ok, std::vector<int>(8, 20));
  const std::string got = Text(target);
  ASSERT_EQ(got.size(), 4096u);
  EXPECT_EQ(got, std::string(4096, got[0]));
}

// What a read meets at a path of the profile: only a regular file within the bound is read;
// nothing is waited on, and a missing file is told apart from a refused one.
TEST_F(ProfileFiles, ReadsTakeOnlyRegularFilesWithinTheirBound) {
  std::ofstream(dir / "plain") << "12345";
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directories(dir / "folder");
  fs::create_symlink(dir / "plain", dir / "link");
  { std::ofstream big(dir / "big"); }
  fs::resize_file(dir / "big", uint64_t{4} << 30);  // sparse: costs no disk

  struct Case {
    const char* name;
    uint64_t maxBytes;
    bool ok, missing;
    std::string got;
  };
  const Case cases[] = {
      {"plain", 5, true, false, "12345"}, {"plain", 4, false, false, ""},
      {"fifo", 100, false, false, ""},    {"folder", 100, false, false, ""},
      {"link", 100, false, false, ""},    {"big", 1 << 20, false, false, ""},
      {"none", 100, false, true, ""},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out{1, 2, 3};
    std::string error;
    bool missing = false;
    EXPECT_EQ(ReadRegularFile(dir / c.name, c.maxBytes, out, &error, &missing), c.ok) << c.name;
    EXPECT_EQ(missing, c.missing) << c.name;
    EXPECT_EQ(std::string(out.begin(), out.end()), c.got) << c.name;
    EXPECT_EQ(error.empty(), c.ok) << c.name << ": " << error;
  }
}

}  // namespace
}  // namespace engine
