// Where a player's profile lives: the preference store and the saved worlds.
#pragma once

#include <string>

struct Profile {
  std::string dir;             // the profile folder
  std::string prefsFile;       // <dir>/prefs.sqlite
  std::string worldsDir;       // <dir>/worlds
  std::string screenshotsDir;  // <dir>/screenshots
};

// The folder from --data-dir, else $XDG_DATA_HOME/quarrimo, else ~/.local/share/quarrimo.
std::string DefaultDataDir();
// Fills the paths and creates the folders, and removes what writes killed mid-way left in them;
// false with a message naming the folder on failure.
bool PrepareProfile(const std::string& dataDir, Profile& out, std::string& error);
