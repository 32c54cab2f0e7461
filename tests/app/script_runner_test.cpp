/*
 * Pins down how a script line finds its command. A usage text gives a command its name, a line is
 * matched by that name, and the rest of the line reaches the command as arguments. The fixture
 * registers echoing commands on its own runner and runs single lines against a fresh runtime, so
 * each expected string shows both which command was chosen and what it was given.
 */
#include "app/script_runner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "common/runtime_fixture.h"

namespace {

// A capitalised placeholder, sign, bar, bracket or dots end the name, so "focus lost|gained" is
// just "focus"; "a b c" stops at the limit of two.
TEST(CommandName, IsTheLeadingPlainWordsOfTheUsageAtMostTwo) {
  struct Case {
    const char* usage;
    const char* name;
  } cases[] = {
      {"frames N", "frames"},
      {"dump voxel X Y Z", "dump voxel"},
      {"wait ready", "wait ready"},
      {"clock +1d", "clock"},
      {"clock -90s", "clock"},
      {"focus lost|gained", "focus"},
      {"timings [reset]", "timings"},
      {"ads ...", "ads"},
      {"a b c", "a b"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CommandName(c.usage), c.name) << c.usage;
}

class ScriptRunnerTest : public testing_support::RuntimeFixture {
 protected:
  // Each line gets its own output stream; on an error the text printed so far is dropped and only
  // the message comes back.
  std::string Run(const std::string& line) {
    std::ostringstream out;
    ScriptContext ctx(rt(), out);
    std::string error = runner_.RunLine(line, ctx);
    return error.empty() ? out.str() : "error: " + error;
  }
  // A command that prints its name and arguments.
  ScriptCommand Echo(std::string name) {
    // The name is captured by value because the runner keeps the command after Echo has returned;
    // the empty string returned means success.
    return [name](std::string_view args, ScriptContext& ctx) {
      ctx.out << name << "(" << args << ")";
      return std::string();
    };
  }
  ScriptRunner runner_;
};

TEST_F(ScriptRunnerTest, ALineRunsItsSubjectElseItsCommandAndNamesTheSubjectsWhenNeither) {
  // This usage has no placeholder, so a line with more text after it falls back to plain `wait`,
  // which then rejects "ready soon" as a number.
  runner_.Add("wait ready", Echo("ready"));
  runner_.Add("dump thing X", Echo("thing"));
  runner_.Add("dump other", Echo("other"));
  struct Case {
    const char* line;
    const char* expect;
  } cases[] = {
      {"wait ready", "ready()"},
      // The plain `wait`:
      {"wait ready soon",
       "error: wait takes a number of seconds from 0 to 86400, not 'ready soon'"},
      {"dump thing  1 2 ", "thing(1 2)"},
      {"dump other 3", "other(3)"},  // no plain `dump` to give way to
      {"dump nothing",
       "error: dump takes prefs, scene, log, sounds or ui PATH; also thing X, other"},
      {"dump", "error: dump takes prefs, scene, log, sounds or ui PATH; also thing X, other"},
      {"bogus 1", "error: unknown command 'bogus'"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Run(c.line), c.expect) << c.line;
}

TEST_F(ScriptRunnerTest, ARegistrationReplacesTheCommandOfItsNameAndHelpListsUsagesInOrder) {
  runner_.Add("zap N", Echo("first"));
  // Both usages shorten to the name "zap", so this one takes the place of the first.
  runner_.Add("zap COUNT", Echo("second"));
  EXPECT_EQ(Run("zap 3"), "second(3)");
  const std::vector<std::string> usages = runner_.Usages();
  ASSERT_FALSE(usages.empty());
  EXPECT_EQ(usages.front(), "frames N");
  EXPECT_EQ(usages.back(), "zap COUNT");
  EXPECT_EQ(std::count(usages.begin(), usages.end(), "zap N"), 0);
  std::string help = Run("help");
  EXPECT_EQ(help.substr(0, 9), "frames N\n");
  // The newlines on both sides make the usage match as a whole line of the help.
  EXPECT_NE(help.find("\nzap COUNT\n"), std::string::npos);
}

}  // namespace
