// Where a player's profile lives: the preference store and the saved worlds.
#pragma once

#include <string>

struct Profile {
  std::string dir;             // the profile folder
  std::string prefsFile;       // <dir>/prefs.sqlite
  std::string worldsDir;       // <dir>/worlds
  std::string screenshotsDir;  // <dir>/screenshots
};

// Holds the profile for one copy of the game, as long as it lives: two copies on one profile
// undo each other's saves. An advisory lock on <dir>/lock, which the system lets go of when the
// process ends, however it ends. (The browser build holds a lock of the page's instead.)
class ProfileLock {
 public:
  ProfileLock() = default;
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;
  ~ProfileLock();
  // False, with a message that names the profile, when another copy holds it.
  bool Take(const std::string& dir, std::string& error);

 private:
  int fd_ = -1;
};

// The folder from --data-dir, else $XDG_DATA_HOME/quarrimo, else ~/.local/share/quarrimo.
std::string DefaultDataDir();
// Fills the paths and creates the folders, and removes what writes killed mid-way left in them;
// false with a message naming the folder on failure.
bool PrepareProfile(const std::string& dataDir, Profile& out, std::string& error);
