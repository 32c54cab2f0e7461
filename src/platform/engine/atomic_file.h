// The profile's files, written and read so that nothing planted in the profile can be turned
// against the player: a write never goes through a link, a read never blocks on a special file
// or takes more than the caller allows, and a crash or a full disk leaves either the old file
// or the new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// Writes a temporary file beside `target` under a name no one can foresee ("NAME.tmp-PID-" and
// 16 random hex digits), created only if nothing has that name and never through a link; syncs
// it, renames it over `target` (a link at `target` is replaced, not followed) and syncs the
// folder. On failure the temporary file is removed, `target` is untouched and `error` says why.
// Safe to call from several threads at once.
bool WriteFileAtomically(const std::filesystem::path& target, const void* data, size_t size,
                         std::string* error);

// A file opened for reading only when it is a regular file: a link at the end of the path is
// not followed, and a FIFO, a device or a socket is refused without waiting on it.
class RegularFile {
 public:
  RegularFile() = default;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

  // False with `error` set when the path cannot be read as a regular file; `Missing()` then
  // tells a path with nothing at it from one refused.
  bool Open(const std::filesystem::path& path, std::string* error);
  bool Missing() const { return missing_; }
  uint64_t Size() const { return size_; }  // as it was when opened
  // Reads exactly `n` bytes at the current position; false (with `error`) on a short read.
  bool Read(void* out, size_t n, std::string* error);

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  bool missing_ = false;
  std::string name_;
};

// Reads the whole of a regular file of at most `maxBytes` (see RegularFile); a larger file is
// refused before any of it is read. `missing`, when given, is set when nothing is at the path.
bool ReadRegularFile(const std::filesystem::path& path, uint64_t maxBytes,
                     std::vector<uint8_t>& out, std::string* error, bool* missing = nullptr);

// Removes from `folder` the temporary files that WriteFileAtomically leaves when its process is
// killed mid-write ("NAME.tmp-PID-RANDOM", and "NAME.tmp-PID" from older builds; a new
// preference store's too, with the journals SQLite keeps beside it: "-journal", "-wal",
// "-shm"), but only those whose writer is gone: no process has that id, or it is this process
// (which has written nothing yet). A file whose id belongs to a running process is kept, as
// another copy of the program may be writing it at this moment; an unrelated process that
// reuses the id only delays the removal to a later start.
// NOTE: call it at start, before this process writes anything to the folder. Returns the
// files removed.
std::vector<std::filesystem::path> RemoveStaleTemporaries(const std::filesystem::path& folder);

// The suffix of a temporary name beside a file: ".tmp-PID-" and 16 random hex digits, new at
// each call, which RemoveStaleTemporaries knows. For writers that cannot go through
// WriteFileAtomically (the preference store's first file, which SQLite makes).
std::string TemporarySuffix();

}  // namespace engine
