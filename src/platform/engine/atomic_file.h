// Replacing a file so that a crash or a full disk leaves either the old or the new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

// Writes a temporary file beside `target`, syncs it, renames it over `target` and syncs the
// folder. On failure the temporary file is removed, `target` is untouched and `error` says why.
bool WriteFileAtomically(const std::filesystem::path& target, const void* data, size_t size,
                         std::string* error);

}  // namespace engine
