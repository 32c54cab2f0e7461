// Replacing a file so that a crash or a full disk leaves either the old or the new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// Writes a temporary file beside `target`, syncs it, renames it over `target` and syncs the
// folder. On failure the temporary file is removed, `target` is untouched and `error` says why.
bool WriteFileAtomically(const std::filesystem::path& target, const void* data, size_t size,
                         std::string* error);

// Removes from `folder` the temporary files ("NAME.tmp-PID") that WriteFileAtomically leaves
// when its process is killed mid-write (and a new preference store's, with the journals SQLite
// keeps beside it: "-journal", "-wal", "-shm"), but only those whose writer is gone: no process has
// that id, or it is this process (which has written nothing yet). A file whose id belongs to
// a running process is kept, as another copy of the program may be writing it at this moment;
// an unrelated process that reuses the id only delays the removal to a later start.
// NOTE: call it at start, before this process writes anything to the folder. Returns the
// files removed.
std::vector<std::filesystem::path> RemoveStaleTemporaries(const std::filesystem::path& folder);

}  // namespace engine
