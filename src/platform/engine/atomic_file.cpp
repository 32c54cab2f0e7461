#include "platform/engine/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

#include "platform/engine/durable_write.h"

namespace engine {

namespace {

constexpr std::string_view kTempTag = ".tmp-";

bool Fail(std::string* error, const std::string& what, int err) {
  if (error) *error = what + ": " + std::strerror(err);
  return false;
}

// The writer's process id in a temporary file's name, or 0 when the name is not one of ours.
// The journals that SQLite keeps beside a store being made under such a name count as well.
pid_t WriterOf(std::string name) {
  for (const char* journal : {"-journal", "-wal", "-shm"}) {
    const std::string_view j = journal;
    if (name.size() > j.size() && name.compare(name.size() - j.size(), j.size(), j) == 0) {
      name.resize(name.size() - j.size());
      break;
    }
  }
  const size_t at = name.rfind(kTempTag);
  if (at == std::string::npos || at == 0) return 0;
  const char* first = name.data() + at + kTempTag.size();
  const char* last = name.data() + name.size();
  long pid = 0;
  const auto [end, ec] = std::from_chars(first, last, pid);
  if (ec != std::errc() || end != last || first == last || *first == '0' || pid <= 0 ||
      pid > std::numeric_limits<pid_t>::max()) {
    return 0;
  }
  return static_cast<pid_t>(pid);
}

// True when a process other than this one may still be writing under that id.
bool WriterMayRun(pid_t pid) {
  if (pid == ::getpid()) return false;
  // kill with no signal only asks: EPERM means the process exists (another user's).
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& target, const void* data, size_t size,
                         std::string* error) {
  const std::filesystem::path tmp =
      target.string() + ".tmp-" + std::to_string(static_cast<long>(::getpid()));
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(error, "cannot create " + tmp.string(), errno);

  const auto* p = static_cast<const uint8_t*>(data);
  size_t left = size;
  int err = 0;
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
    err = errno;
    ::unlink(tmp.c_str());
    return Fail(error, "cannot replace " + target.string(), err);
  }
  // The rename lives in the folder's entry list, which needs its own sync to survive a crash.
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return Fail(error, "cannot open " + folder.string() + " to sync it", errno);
  const int syncErr = ::fsync(dfd) != 0 ? errno : 0;
  ::close(dfd);
  if (syncErr) return Fail(error, "cannot sync " + folder.string(), syncErr);
  NotifyDurableWrite();
  return true;
}

std::vector<std::filesystem::path> RemoveStaleTemporaries(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::vector<fs::path> stale;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    const pid_t pid = WriterOf(it->path().filename().string());
    if (pid != 0 && !WriterMayRun(pid)) stale.push_back(it->path());
  }
  std::vector<fs::path> removed;
  for (const fs::path& path : stale) {
    if (fs::remove(path, ec)) removed.push_back(path);
  }
  return removed;
}

}  // namespace engine
