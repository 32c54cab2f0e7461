/*
 * Works out where a profile lives, makes its folders usable and keeps a second copy of the game
 * out of it. PrepareProfile has to succeed before ProfileLock::Take, because opening the lock file
 * creates the file but not the folder around it. Failures come back as false with a message for
 * the player.
 */
#include "app/profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/engine/atomic_file.h"
#include "platform/engine/log.h"

namespace fs = std::filesystem;

std::string DefaultDataDir() {
  // A variable that is set but empty counts as unset; with neither, the folder is relative to the
  // working directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return std::string(xdg) + "/quarrimo";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::string(home) + "/.local/share/quarrimo";
  }
  return ".quarrimo";
}

bool PrepareProfile(const std::string& dataDir, Profile& out, std::string& error) {
  out.dir = dataDir.empty() ? DefaultDataDir() : dataDir;
  out.prefsFile = out.dir + "/prefs.sqlite";
  out.worldsDir = out.dir + "/worlds";
  out.screenshotsDir = out.dir + "/screenshots";
  // Only these two are created here; screenshotsDir is just filled in.
  for (const std::string& d : {out.dir, out.worldsDir}) {
    std::error_code ec;
    fs::create_directories(d, ec);
    if (ec || !fs::is_directory(d)) {
      error = "cannot use the profile folder " + d + ": " +
              (ec ? ec.message() : std::string("not a folder"));
      return false;
    }
  }
  // A save or reminder file killed mid-write leaves its temporary copy; the finished file
  // beside it is untouched, so a dead writer's copy holds nothing worth keeping.
  for (const std::string& d : {out.dir, out.worldsDir}) {
    for (const fs::path& p : engine::RemoveStaleTemporaries(d)) {
      engine::Log::Info("removed " + p.string() + ", left by a write that did not finish");
    }
  }
  return true;
}

ProfileLock::~ProfileLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool ProfileLock::Take(const std::string& dir, std::string& error) {
#ifdef __EMSCRIPTEN__
  (void)dir;
  (void)error;
  return true;
#else
  const std::string path = dir + "/lock";
  // O_CLOEXEC keeps a program started from the game from inheriting the descriptor, which would
  // hold the lock after the game has ended.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd_ < 0) {
    error = "cannot use the profile " + dir + ": cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  // LOCK_NB makes a held lock fail at once instead of waiting for the other copy to close.
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
  // Kept before close, which may overwrite errno.
  const int err = errno;
  ::close(fd_);
  // Back to -1 so that the destructor does not close the number again, by then perhaps another
  // file's.
  fd_ = -1;
  error = err == EWOULDBLOCK
              ? "the profile " + dir +
                    " is in use by another copy of the game: close that one first, or start "
                    "this one with another --data-dir"
              : "cannot lock the profile " + dir + ": " + std::strerror(err);
  return false;
#endif
}
