#include "app/cli_options.h"
#include "app/game_app.h"

int main(int argc, char** argv) {
  CliOptions options;
  if (auto code = ParseCli(argc, argv, options)) return *code;
  return RunGame(options);
}
