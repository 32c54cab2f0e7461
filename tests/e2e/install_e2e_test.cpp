#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/run_game.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunBinary;
using testing_support::TempDir;

// Installs the build into a temporary prefix, moves the prefix elsewhere, and plays the start
// from there: loading, the start button, the world ready. The program must find the installed
// content beside itself, with nothing baked in that points back into the build or the source.
TEST(InstallEndToEnd, TheInstalledProgramPlaysTheStartFromAMovedPrefix) {
  TempDir scratch;
  const std::string prefix = scratch.path + "/prefix", moved = scratch.path + "/elsewhere";
  const std::string install = "cmake --install '" + std::string(QUARRIMO_BUILD_DIR) +
                              "' --prefix '" + prefix + "' > '" + scratch.path + "/install.log'";
  ASSERT_EQ(std::system(install.c_str()), 0) << "see " << scratch.path << "/install.log";
  fs::rename(prefix, moved);
  const std::string binary = moved + "/" QUARRIMO_INSTALL_BINDIR "/quarrimo";
  ASSERT_TRUE(fs::is_regular_file(binary));
  ASSERT_TRUE(fs::is_regular_file(moved + "/share/quarrimo/content/scenes/FirstLoading.json"));

  const std::string script = scratch.path + "/start.script";
  std::ofstream(script) << testing_support::kEnterWorldScript << "dump world\n";
  const std::string args =
      "--headless --data-dir '" + scratch.path + "/profile' --script '" + script + "'";
  // From a folder of its own, so nothing is found relative to the working folder either.
  auto run = RunBinary(binary, args, "cd '" + scratch.path + "' &&");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_FALSE(run.dumps.empty()) << run.out;
  EXPECT_TRUE(run.dumps.back()["ready"].get<bool>()) << run.dumps.back().dump();

  // The version is the build's, printed as users expect.
  auto version = RunBinary(binary, "--version");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "quarrimo " QUARRIMO_VERSION "\n");

  // Without its content the installed program says so, rather than finding another.
  fs::remove_all(moved + "/share/quarrimo/content");
  auto bare = RunBinary(binary, args, "cd '" + scratch.path + "' &&");
  EXPECT_EQ(bare.exitCode, 1);
  EXPECT_NE(bare.err.find("no content found next to the program"), std::string::npos) << bare.err;
}

}  // namespace
