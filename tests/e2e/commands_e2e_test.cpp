/*
 * Checks the README's table of script commands against the commands the game itself reports. A run
 * of the game with a "help" script gives one usage per line, while the README is read from the
 * source tree and cut into the forms of the table's first column. The single test then compares
 * both ways, with full forms in one direction and bare command names in the other.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/script_runner.h"
#include "common/run_game.h"

namespace {

using testing_support::RunGame;
using testing_support::TempDir;

// The command forms in the first column of the README's table of script commands, e.g.
// "focus lost|gained" from "| `focus lost\|gained`, `pause on\|off` | ... |".
std::vector<std::string> ReadmeCommandForms() {
  std::ifstream readme(std::string(QUARRIMO_SOURCE_DIR) + "/README.md");
  std::vector<std::string> forms;
  std::string line;
  bool inTable = false;
  while (std::getline(readme, line)) {
    if (line.starts_with("| command |")) {
      inTable = true;
      continue;
    }
    if (!inTable || line.starts_with("|---")) continue;
    if (!line.starts_with("|")) break;
    // The spaces tell the cell border from a bar inside a form: "lost\|gained" has none around its
    // bar, and the row's opening bar has no space before it.
    size_t end = line.find(" | ");
    const std::string first = line.substr(1, end == std::string::npos ? line.size() : end);
    for (size_t open = first.find('`'); open != std::string::npos;) {
      const size_t close = first.find('`', open + 1);
      if (close == std::string::npos) break;
      std::string form = first.substr(open + 1, close - open - 1);
      for (size_t p; (p = form.find("\\|")) != std::string::npos;)
        form.replace(p, 2, "|");
      forms.push_back(form);
      open = first.find('`', close + 1);
    }
  }
  return forms;
}

TEST(CommandsEndToEnd, TheReadmesTableShowsEveryRegisteredCommandAndNoOther) {
  TempDir profile;
  auto run = RunGame(profile.path, "help\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> usages;
  std::istringstream out(run.out);
  for (std::string line; std::getline(out, line);)
    if (!line.empty()) usages.push_back(line);
  ASSERT_GT(usages.size(), 20u) << run.out;

  const std::vector<std::string> forms = ReadmeCommandForms();
  ASSERT_FALSE(forms.empty()) << "the README's command table was not found";
  std::set<std::string> formSet(forms.begin(), forms.end()), readmeNames, registeredNames;
  for (const std::string& f : forms)
    readmeNames.insert(CommandName(f));
  for (const std::string& u : usages) {
    registeredNames.insert(CommandName(u));
    EXPECT_TRUE(formSet.count(u)) << "the README's table does not show `" << u << "`";
  }
  // Names are enough in this direction, so the README may show further forms of a registered
  // command; the loop above wants each usage word for word.
  for (const std::string& name : readmeNames)
    EXPECT_TRUE(registeredNames.count(name)) << "the README shows `" << name
                                             << "`, which is not a registered command";
}

}  // namespace
