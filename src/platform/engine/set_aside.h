// Keeping what could not be read: a damaged or refused file, or a stored record, is moved to a
// dated name beside it instead of being replaced, and the newest few such copies are kept.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// How many set-aside copies of one file or key are kept; older ones are removed.
constexpr size_t kAsideCopiesKept = 5;

// ".TAG-YYYYMMDDTHHMMSS" for the present moment (UTC), the suffix of a set-aside copy.
std::string AsideSuffix(std::string_view tag);

// The names of copies of one original (all "...TAG-DATE[-N]"), oldest first.
std::vector<std::string> OldestFirst(std::vector<std::string> names);

// Of `names` (the names of existing copies of one original), those to remove so that only the
// newest kAsideCopiesKept remain.
std::vector<std::string> AsideCopiesToDrop(std::vector<std::string> names);

// The name for a new copy: `stamped` (an original's name with AsideSuffix behind it), or with
// "-N" behind it, N past every copy of that second in `existing`, so it sorts as the newest.
std::string NextAsideName(const std::string& stamped, const std::vector<std::string>& existing);

// Moves `path` to "<path>.TAG-DATE" ("-2", "-3", ... behind it when that name is taken; an
// existing file is never replaced) and removes the oldest copies beyond the kept number.
// Returns the new path; empty with *error set when the file could not be moved.
std::filesystem::path SetFileAside(const std::filesystem::path& path, std::string_view tag,
                                   std::string* error);

}  // namespace engine
