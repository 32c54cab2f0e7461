// The composition root: opens the profile, registers the types, loads the content, wires the
// platform services to the runtime and runs the frame loop (headless or in a window).
#pragma once

#include "app/cli_options.h"

// Runs the game as the command line asks; returns the process exit code.
int RunGame(const CliOptions& options);
