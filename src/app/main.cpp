/*
 * Exits with the parser's code if it gives one; otherwise lists the stored notifications or runs
 * the game.
 */
#include <iostream>

#include "app/cli_options.h"
#include "app/game_app.h"
#include "app/notifications_command.h"

int main(int argc, char** argv) {
  CliOptions options;
  if (auto code = ParseCli(argc, argv, options)) return *code;
  if (options.listNotifications) return ListNotifications(options.dataDir, std::cout, std::cerr);
  return RunGame(options);
}
