/*
 * Runs the game, mostly with short scripts, and checks its exit code, error text and JSON dumps.
 * Each test works in its own temporary folders, so none sees what another left. The first test
 * times the loading screen and goes on into the world; the others feed in bad input and expect a
 * failing exit with a message that points at the cause.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/run_game.h"

namespace {

using testing_support::RunGame;
using testing_support::TempDir;

// The waits add up to 3 s, 7.9 s and 8.5 s, so the two StartGroup dumps fall on either side of the
// eighth second. Dumps are indexed in script order: 0 and 3 are the progress bar, 1 and 2 the
// start group, 4 the scene after the click.
TEST(LoadingEndToEnd, StartAppearsAfterEightSecondsAndEntersTheWorld) {
  TempDir profile;
  auto run = RunGame(profile.path, R"(
frames 1
wait 3
dump ui Canvas/Progress
wait 4.9
dump ui Canvas/StartGroup
wait 0.6
dump ui Canvas/StartGroup
dump ui Canvas/Progress
click BtnStart
frames 3
dump scene
)");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(run.dumps.size(), 5u) << run.out;
  // Mid-way the bar's fill has a horizontal scale strictly between 0 and 1.
  const auto& fill = run.dumps[0]["children"][1];
  // The fill is picked by its position among the children, so its name is checked before its scale
  // is read.
  ASSERT_EQ(fill["name"], "BarFill");
  double x = fill["scale"][0].get<double>();
  EXPECT_GT(x, 0.1);
  EXPECT_LT(x, 0.99);
  EXPECT_FALSE(run.dumps[1]["visible"].get<bool>()) << "start hidden at 7.9 s";
  EXPECT_TRUE(run.dumps[2]["visible"].get<bool>()) << "start shown at 8.5 s";
  EXPECT_FALSE(run.dumps[3]["visible"].get<bool>());
  // The bar is hidden by now but still dumped, and its fill must have ended at exactly 1, not
  // merely close to it.
  EXPECT_EQ(run.dumps[3]["children"][1]["scale"][0].get<double>(), 1.0);
  const auto& scene = run.dumps[4];
  EXPECT_EQ(scene["scene"], "Cubelore/Demos/Demo1_World/World_Scene");
  EXPECT_NE(std::find(scene["kept"].begin(), scene["kept"].end(), "GameManager"),
            scene["kept"].end())
      << scene.dump();
}

// 2147483648 is one past the largest 32-bit int, and 4294967297 is 2^32 + 1, which cut to 32 bits
// would become 1 and pass as a valid count. The number at the front of each expected message
// counts script lines from 1.
TEST(LoadingEndToEnd, BadScriptLinesStopWithTheirLineNumber) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"frames 1\nfly away\n", ":2: unknown command 'fly'"},
      {"wait soon\n", ":1: wait takes a number of seconds"},
      {"frames 2\nclick NoSuchButton\n", ":2: no active object matches 'NoSuchButton'"},
      {"focus sideways\n", ":1: focus takes 'lost' or 'gained'"},
      // Numbers are read whole and checked against their range: none wraps or rounds to 0.
      {"frames 2147483648\n",
       ":1: frames takes a whole number from 0 to 5184000, not '2147483648'"},
      {"frames 4294967297\n", ":1: frames takes a whole number from 0 to 5184000"},
      {"frames 99999999999999999999\n", ":1: frames takes a whole number from 0 to 5184000"},
      {"frames -1\n", ":1: frames takes a whole number"},
      {"wait 1e300\n", ":1: wait takes a number of seconds from 0 to 86400, not '1e300'"},
      {"clock +999999999999d\n", ":1: clock: the move \"+999999999999d\" would take the clock"},
  };
  for (const Case& c : cases) {
    TempDir profile;
    auto run = RunGame(profile.path, c.script);
    EXPECT_NE(run.exitCode, 0) << c.script;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

// An empty option value is refused, not read as "not given": an empty profile folder would
// otherwise be the user's own profile.
TEST(LoadingEndToEnd, EmptyOptionValuesAreRefused) {
  // Both variables point at an empty folder, so files written to a default profile under either of
  // them would fail the is_empty check below.
  TempDir home;
  for (const char* option : {"--data-dir", "--clock", "--script", "--content"}) {
    const auto run =
        testing_support::RunProgram(std::string("--headless ") + option + " ''",
                                    "HOME='" + home.path + "' XDG_DATA_HOME='" + home.path + "'");
    EXPECT_NE(run.exitCode, 0) << option;
    EXPECT_NE(run.err.find(option), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("empty"), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::is_empty(home.path)) << option << " wrote into the profile";
  }
}

TEST(LoadingEndToEnd, APreferenceFileThatIsNotADatabaseIsRefusedAndKept) {
  TempDir profile;
  std::string file = profile.path + "/prefs.sqlite";
  {
    std::FILE* f = std::fopen(file.c_str(), "w");
    std::fputs("this is not a database", f);
    // Closed before the game starts, so the text is in the file and not still in the stdio buffer.
    std::fclose(f);
  }
  auto run = RunGame(profile.path, "frames 1\n");
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.err.find(file), std::string::npos) << run.err;
  std::FILE* f = std::fopen(file.c_str(), "r");
  char buf[64] = {};
  ASSERT_TRUE(std::fgets(buf, sizeof buf, f));
  std::fclose(f);
  EXPECT_STREQ(buf, "this is not a database");
}

TEST(LoadingEndToEnd, BrokenContentStopsTheLoadWithFileAndObject) {
  TempDir content;
  // fopen creates no folders, so scenes has to exist first.
  std::filesystem::create_directories(content.path + "/scenes");
  std::FILE* f = std::fopen((content.path + "/scenes/FirstLoading.json").c_str(), "w");
  std::fputs(R"({"scene": "FirstLoading", "roots": [{"name": "Canvas", "children": [
               {"name": "Bar", "components": [{"type": "NoSuchThing"}]}]}]})",
             f);
  std::fclose(f);
  TempDir profile;
  auto run = RunGame(profile.path, "frames 1\n", "--content '" + content.path + "'");
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.err.find("FirstLoading.json: object '#Canvas/Bar': unknown component type "
                         "'NoSuchThing'"),
            std::string::npos)
      << run.err;
}

}  // namespace
