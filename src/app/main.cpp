/*
 * Turns the command line into one run: the notification listing, the content check or the game,
 * tried in that order. A code from ParseCli ends the program before any of them.
 */
#include <iostream>

#include "app/cli_options.h"
#include "app/content_check.h"
#include "app/content_location.h"
#include "app/game_app.h"
#include "app/notifications_command.h"

int main(int argc, char** argv) {
  CliOptions options;
  if (auto code = ParseCli(argc, argv, options)) return *code;
  if (options.listNotifications) return ListNotifications(options.dataDir, std::cout, std::cerr);
  if (options.checkContent) {
    std::string error;
    std::string root = options.checkContentDir;
    // FindContent is asked only when the check was given no folder.
    if (root.empty()) root = FindContent(options.contentDir, error);
    if (root.empty()) {
      std::cerr << "quarrimo: " << error << "\n";
      return 1;
    }
    return RunCheckContent(root, std::cout, std::cerr);
  }
  return RunGame(options);
}
