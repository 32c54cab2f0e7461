/*
 * Replaces a file by writing a complete temporary copy and renaming it over the target. The order
 * matters: the data is synced before the rename, so the new name cannot point at contents not yet
 * flushed, and the folder is synced after it.
 */
#include "platform/engine/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/engine/durable_write.h"

namespace engine {

namespace {

bool Fail(std::string* error, const std::string& what, int err) {
  if (error) *error = what + ": " + std::strerror(err);
  return false;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& target, const void* data, size_t size,
                         std::string* error) {
  // Staying in the target's folder keeps the rename within one file system, and the process id
  // keeps two processes from sharing a temporary file.
  const std::filesystem::path tmp =
      target.string() + ".tmp-" + std::to_string(static_cast<long>(::getpid()));
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(error, "cannot create " + tmp.string(), errno);

  const auto* p = static_cast<const uint8_t*>(data);
  size_t left = size;
  int err = 0;
  // A write may accept fewer bytes than asked, so the loop advances and retries; an interrupted
  // call is simply repeated.
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (n == 0) {
      err = ENOSPC;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (!err && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (err) {
    ::unlink(tmp.c_str());
    return Fail(error, "cannot write " + tmp.string(), err);
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    // Saved before unlink, which may overwrite errno.
    err = errno;
    ::unlink(tmp.c_str());
    return Fail(error, "cannot replace " + target.string(), err);
  }
  // The rename lives in the folder's entry list, which needs its own sync to survive a crash.
  std::filesystem::path folder = target.parent_path();
  // A bare name such as "a.json" has an empty parent path, which open would reject.
  if (folder.empty()) folder = ".";
  const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return Fail(error, "cannot open " + folder.string() + " to sync it", errno);
  const int syncErr = ::fsync(dfd) != 0 ? errno : 0;
  ::close(dfd);
  if (syncErr) return Fail(error, "cannot sync " + folder.string(), syncErr);
  NotifyDurableWrite();
  return true;
}

}  // namespace engine
