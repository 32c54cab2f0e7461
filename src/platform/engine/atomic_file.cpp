#include "platform/engine/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <system_error>

#include "platform/engine/durable_write.h"

namespace engine {

namespace {

constexpr std::string_view kTempTag = ".tmp-";
constexpr size_t kRandomDigits = 16;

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
  if (ec != std::errc() || first == last || *first == '0' || pid <= 0 ||
      pid > std::numeric_limits<pid_t>::max()) {
    return 0;
  }
  // Older builds named it "NAME.tmp-PID"; this one adds "-" and the random digits.
  if (end != last) {
    if (static_cast<size_t>(last - end) != 1 + kRandomDigits || *end != '-') return 0;
    for (const char* c = end + 1; c != last; ++c) {
      if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'f'))) return 0;
    }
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

std::string TemporarySuffix() {
  // Fresh randomness at each call: threads and forked processes never share a name.
  std::random_device device;
  const uint64_t r = (uint64_t{device()} << 32) ^ device();
  char digits[kRandomDigits + 1];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(r));
  return std::string(kTempTag) + std::to_string(static_cast<long>(::getpid())) + "-" + digits;
}

bool WriteFileAtomically(const std::filesystem::path& target, const void* data, size_t size,
                         std::string* error) {
  // A name that cannot be foreseen, made only when nothing is there, so that no link or other
  // file planted beside the target is written through.
  std::filesystem::path tmp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
    tmp = target.string() + TemporarySuffix();
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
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

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool RegularFile::Open(const std::filesystem::path& path, std::string* error) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
  name_ = path.string();
  // Non-blocking, so that a FIFO is not waited on before fstat can tell what it is.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  missing_ = fd < 0 && errno == ENOENT;
  if (fd < 0 && errno == ELOOP) {
    if (error) *error = name_ + " is a link, which is not followed";
    return false;
  }
  if (fd < 0) return Fail(error, "cannot open " + name_, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return Fail(error, "cannot read " + name_, err);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    if (error) *error = name_ + " is not a regular file";
    return false;
  }
  fd_ = fd;
  size_ = static_cast<uint64_t>(st.st_size);
  return true;
}

bool RegularFile::Read(void* out, size_t n, std::string* error) {
  auto* p = static_cast<uint8_t*>(out);
  while (n > 0) {
    const ssize_t got = fd_ < 0 ? -1 : ::read(fd_, p, n);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Fail(error, "cannot read " + name_, fd_ < 0 ? EBADF : errno);
    if (got == 0) {
      if (error) *error = name_ + " ended early (it changed while it was read)";
      return false;
    }
    p += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

bool ReadRegularFile(const std::filesystem::path& path, uint64_t maxBytes,
                     std::vector<uint8_t>& out, std::string* error, bool* missing) {
  out.clear();
  RegularFile file;
  const bool opened = file.Open(path, error);
  if (missing) *missing = file.Missing();
  if (!opened) return false;
  if (file.Size() > maxBytes) {
    if (error) {
      *error = path.string() + " is too large (" + std::to_string(file.Size()) +
               " bytes, at most " + std::to_string(maxBytes) + " are read)";
    }
    return false;
  }
  out.resize(static_cast<size_t>(file.Size()));
  if (!file.Read(out.data(), out.size(), error)) {
    out.clear();
    return false;
  }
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
