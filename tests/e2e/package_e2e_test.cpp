#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/run_game.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunBinary;
using testing_support::TempDir;

// What a shell command prints, and its exit status.
struct Output {
  int status = -1;
  std::string text;
};

Output Shell(const std::string& command) {
  Output out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
  if (!pipe) return out;
  std::array<char, 4096> buf;
  for (size_t n; (n = fread(buf.data(), 1, buf.size(), pipe.get())) > 0;)
    out.text.append(buf.data(), n);
  out.status = pclose(pipe.release());
  return out;
}

bool Have(const std::string& tool) {
  return Shell("command -v " + tool).status == 0;
}

// Packs the build as a Debian package (the build is configured with QUARRIMO_PACKAGE, as the
// test command does), unpacks it with dpkg-deb -x into a scratch folder and plays the start
// with the program found there: its content, desktop entry, icons and metainfo are where a
// desktop looks for them, and lintian, desktop-file-validate and appstreamcli find no error.
TEST(PackageEndToEnd, TheUnpackedPackagePlaysAndCarriesWhatADesktopLists) {
  const std::string build = QUARRIMO_BUILD_DIR;
  if (!fs::exists(build + "/CPackConfig.cmake") || !Have("dpkg-deb"))
    GTEST_SKIP() << "the build is not configured with -DQUARRIMO_PACKAGE=ON";
  TempDir scratch;
  const Output packed = Shell("cd '" + build + "' && cpack -G DEB -B '" + scratch.path + "/out'");
  ASSERT_EQ(packed.status, 0) << packed.text;
  const std::string deb = scratch.path + "/out/quarrimo_" QUARRIMO_VERSION "_amd64.deb";
  ASSERT_TRUE(fs::is_regular_file(deb)) << packed.text;

  const Output version = Shell("dpkg-deb -f '" + deb + "' Version");
  EXPECT_EQ(version.text, QUARRIMO_VERSION "\n");
  const Output depends = Shell("dpkg-deb -f '" + deb + "' Depends");
  for (const char* lib : {"libsdl2", "libopenal", "libsqlite3", "libzstd"})
    EXPECT_NE(depends.text.find(lib), std::string::npos) << depends.text;

  const std::string root = scratch.path + "/root";
  const Output unpacked = Shell("dpkg-deb -x '" + deb + "' '" + root + "'");
  ASSERT_EQ(unpacked.status, 0) << unpacked.text;
  const std::string binary = root + "/usr/games/quarrimo";
  ASSERT_TRUE(fs::is_regular_file(binary));
  for (const char* file :
       {"/usr/share/quarrimo/content/scenes/FirstLoading.json",
        "/usr/share/applications/org.quarrimo.Quarrimo.desktop",
        "/usr/share/metainfo/org.quarrimo.Quarrimo.metainfo.xml",
        "/usr/share/icons/hicolor/48x48/apps/org.quarrimo.Quarrimo.png",
        "/usr/share/icons/hicolor/256x256/apps/org.quarrimo.Quarrimo.png",
        "/usr/share/icons/hicolor/scalable/apps/org.quarrimo.Quarrimo.svg",
        "/usr/share/doc/quarrimo/copyright", "/usr/share/man/man6/quarrimo.6.gz"})
    EXPECT_TRUE(fs::is_regular_file(root + file)) << file;

  const Output printed = Shell("'" + binary + "' --version");
  EXPECT_EQ(printed.text, "quarrimo " QUARRIMO_VERSION "\n");
  const Output checked = Shell("'" + binary + "' check-content");
  EXPECT_EQ(checked.status, 0) << checked.text;

  const std::string script = scratch.path + "/start.script";
  std::ofstream(script) << testing_support::kEnterWorldScript << "dump world\n";
  auto run = RunBinary(
      binary, "--headless --data-dir '" + scratch.path + "/profile' --script '" + script + "'",
      "cd '" + scratch.path + "' &&");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_FALSE(run.dumps.empty()) << run.out;
  EXPECT_TRUE(run.dumps.back()["ready"].get<bool>()) << run.dumps.back().dump();

  if (Have("desktop-file-validate")) {
    const Output entry = Shell("desktop-file-validate '" + root +
                               "/usr/share/applications/org.quarrimo.Quarrimo.desktop'");
    EXPECT_EQ(entry.status, 0) << entry.text;
  }
  if (Have("appstreamcli")) {
    const Output meta = Shell("appstreamcli validate --no-net '" + root +
                              "/usr/share/metainfo/org.quarrimo.Quarrimo.metainfo.xml'");
    EXPECT_EQ(meta.status, 0) << meta.text;
  }
  if (Have("lintian")) {
    // Warnings are allowed, errors are not (lintian's own exit status counts only those).
    const Output lint = Shell("lintian --fail-on error '" + deb + "'");
    EXPECT_EQ(lint.status, 0) << lint.text;
  }
}

}  // namespace
