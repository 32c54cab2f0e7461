/*
 * Turns the command line into a CliOptions and tells the caller whether to go on or exit. Options
 * are bound straight to the fields of the struct, so parsing fills them and an option that is not
 * given leaves its field untouched. Validators refuse bad values during the parse, and the two
 * subcommands become flags afterwards.
 */
#include "app/cli_options.h"

#include <CLI/CLI.hpp>

#include "app/desktop/window_size.h"
#include "app/version.h"

namespace {

// An empty value would read as "not given" and quietly fall back (to the user's own profile,
// for --data-dir), so it is refused.
const CLI::Validator kNotEmpty(
    [](std::string& s) { return s.empty() ? std::string("an empty value is not accepted") : ""; },
    "", "not empty");

}  // namespace

// No value means carry on; a number is the exit status to end with, and 0 counts as one, so test
// for presence and not for zero.
std::optional<int> ParseCli(int argc, char** argv, CliOptions& out) {
  CLI::App app{"Quarrimo: a block-building sandbox game.", "quarrimo"};
  app.set_version_flag("--version", std::string("quarrimo ") + kQuarrimoVersion);
  app.add_flag("--headless", out.headless, "Run the frame loop without a window");
  app.add_option("--data-dir", out.dataDir,
                 "Profile folder (preferences, saved worlds); default "
                 "$XDG_DATA_HOME/quarrimo or ~/.local/share/quarrimo")
      ->check(kNotEmpty);
  app.add_option("--script", out.script,
                 "Drive the run with a script file, one command a line ('-' reads standard "
                 "input)")
      ->check(kNotEmpty);
  app.add_option("--clock", out.clock,
                 "Run on a simulated device clock set to this local time, e.g. "
                 "2024-03-15T09:30:00+02:00")
      ->check(kNotEmpty);
  app.add_option("--content", out.contentDir,
                 "Content folder (scenes, templates, catalogues); default the program's own, "
                 "beside it in a build or in share/quarrimo/content when installed")
      ->check(kNotEmpty);
  app.add_flag("--debug-log", out.debugLog, "Write the game's diagnostic lines to the log");
  app.add_option("--window-size", out.windowSize,
                 "Size of the window (and of headless screenshots), e.g. 1280x720")
      ->check(CLI::Validator(
          [](std::string& s) {
            // Only the form is checked: w and h are thrown away. An empty string tells CLI11 the
            // value is good, other text is the error.
            int w = 0, h = 0;
            return desktop::ParseWindowSize(s, w, h) ? std::string() : "expected WIDTHxHEIGHT";
          },
          "WIDTHxHEIGHT"));
  CLI::App* notifications =
      app.add_subcommand("notifications", "List the reminder channels and scheduled reminders");
  // Declared again because CLI11 does not by default pass a subcommand's unknown options up to its
  // parent; both spellings fill the same field.
  notifications->add_option("--data-dir", out.dataDir, "Profile folder")->check(kNotEmpty);
  CLI::App* check = app.add_subcommand(
      "check-content",
      "Read a content folder as the game does and list every error in it; exit status 0 only "
      "when there is none");
  check->add_option("DIR", out.checkContentDir, "Content folder; default the program's own")
      ->check(kNotEmpty);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version arrive here too, as CLI11 throws for them; exit prints their text and
    // returns 0.
    return app.exit(e);
  }
  out.listNotifications = notifications->parsed();
  out.checkContent = check->parsed();
  return std::nullopt;
}
