/*
 * Chooses the content folder. An override is returned untested; otherwise two folders derived from
 * the executable's path are tried in order, and the first that holds the first scene wins.
 */
#include "app/content_location.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A content folder is one with the first scene in it.
bool HoldsContent(const fs::path& dir) {
  // With an error code, a missing or unreadable folder counts as "no" instead of throwing.
  std::error_code ec;
  return fs::is_regular_file(dir / "scenes" / "FirstLoading.json", ec);
}

}  // namespace

std::string FindContent(const std::string& override, std::string& error) {
  if (!override.empty()) return override;  // checked by loading, with its own message
  std::error_code ec;
  // Linux links this to the running binary, so neither the working directory nor argv[0] matters.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) {
    error = "cannot find the program's own folder (" + ec.message() + "); use --content DIR";
    return {};
  }
  const std::vector<fs::path> candidates = {exe.parent_path() / "content",
                                            exe.parent_path() / QUARRIMO_INSTALLED_CONTENT};
  for (const fs::path& dir : candidates) {
    if (HoldsContent(dir)) return dir.lexically_normal().string();
  }
  error = "no content found next to the program (looked in " + candidates[0].string() + " and " +
          candidates[1].lexically_normal().string() + "); use --content DIR";
  return {};
}
