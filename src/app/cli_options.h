// The command line.
#pragma once

#include <optional>
#include <string>

struct CliOptions {
  bool headless = false;
  std::string dataDir;     // empty: the XDG default
  std::string script;      // file, "-" for standard input, empty for none
  std::string clock;       // simulated device clock start, empty for the system clock
  std::string contentDir;  // empty: the installed content
  bool debugLog = false;
  std::string windowSize = "1280x720";  // WIDTHxHEIGHT of the window (or offscreen frame)
  bool listNotifications = false;       // the `notifications` command
  bool checkContent = false;            // the `check-content` command
  std::string checkContentDir;          // its folder; empty: the program's own content
};

// Parses argv. Returns the exit code to stop with (help, version, bad usage) or nothing.
std::optional<int> ParseCli(int argc, char** argv, CliOptions& out);
