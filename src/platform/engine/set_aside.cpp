/*
 * Moves a file to a time-stamped name beside it and prunes the older copies. SetFileAside lists
 * the existing copies, lets NextAsideName choose a free name, links the file there, removes the
 * old name and then drops what AsideCopiesToDrop returns. The ordering relies on the stamp's fixed
 * width and on the number behind it.
 */
#include "platform/engine/set_aside.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace engine {

std::string AsideSuffix(std::string_view tag) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  // Fixed-width fields, largest first, make text order the same as time order. The stamp counts
  // whole seconds, so two copies can share one; "-N" tells them apart.
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &utc);
  return "." + std::string(tag) + "-" + stamp;
}

std::vector<std::string> OldestFirst(std::vector<std::string> names) {
  // A "-N" behind a stamp sorts after the bare stamp; N is compared as a number.
  auto key = [](const std::string& name) {
    // The last 'T' is the one inside the stamp, even when the file name or tag has others. A bare
    // stamp counts as 1, so "-2" follows it, and "-10" comes after "-9", which plain text order
    // would reverse.
    size_t t = name.rfind('T');
    size_t dash = t == std::string::npos ? std::string::npos : name.find('-', t);
    std::string stamp = dash == std::string::npos ? name : name.substr(0, dash);
    long n = dash == std::string::npos ? 1 : std::strtol(name.c_str() + dash + 1, nullptr, 10);
    return std::make_pair(stamp, n);
  };
  std::stable_sort(names.begin(), names.end(),
                   [&](const std::string& a, const std::string& b) { return key(a) < key(b); });
  return names;
}

std::vector<std::string> AsideCopiesToDrop(std::vector<std::string> names) {
  names = OldestFirst(std::move(names));
  // Also guards the unsigned subtraction below from wrapping. Of 7 names, the 2 oldest are
  // returned.
  if (names.size() <= kAsideCopiesKept) return {};
  names.resize(names.size() - kAsideCopiesKept);
  return names;
}

std::string NextAsideName(const std::string& stamped, const std::vector<std::string>& existing) {
  long n = 1;
  for (const std::string& name : existing) {
    if (name == stamped) n = std::max(n, 2L);
    if (name.size() > stamped.size() + 1 && name.rfind(stamped + "-", 0) == 0) {
      // One past the highest number, without filling gaps: with the bare name, "-2" and "-4"
      // present, the result is "-5".
      n = std::max(n, std::strtol(name.c_str() + stamped.size() + 1, nullptr, 10) + 1);
    }
  }
  return n == 1 ? stamped : stamped + "-" + std::to_string(n);
}

namespace {

// The names of the set-aside copies of `path` under `tag`, in its folder.
std::vector<std::string> CopiesOf(const std::filesystem::path& path, std::string_view tag) {
  const std::string prefix = path.filename().string() + "." + std::string(tag) + "-";
  // A bare file name has no parent path, so the current folder is searched. A folder that cannot
  // be opened gives an empty list.
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  std::vector<std::string> copies;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0) copies.push_back(name);
  }
  return copies;
}

}  // namespace

std::filesystem::path SetFileAside(const std::filesystem::path& path, std::string_view tag,
                                   std::string* error) {
  const std::string suffix = AsideSuffix(tag);
  const std::string stamped = path.filename().string() + suffix;
  const std::string first = NextAsideName(stamped, CopiesOf(path, tag));
  long n = first == stamped ? 1 : std::strtol(first.c_str() + stamped.size() + 1, nullptr, 10);
  std::filesystem::path aside;
  for (;; ++n) {
    aside = path.string() + suffix + (n == 1 ? "" : "-" + std::to_string(n));
    // link() never replaces an existing name, which rename() would.
    if (::link(path.c_str(), aside.c_str()) == 0) break;
    // A name taken since the listing moves on to the next number; other errors end the attempt
    // with the original in place.
    if (errno != EEXIST || n >= 100000) {
      if (error) *error = "cannot keep " + path.string() + " aside: " + std::strerror(errno);
      return {};
    }
  }
  if (::unlink(path.c_str()) != 0) {
    // Saved because the unlink that takes back the new name may overwrite errno.
    const int err = errno;
    ::unlink(aside.c_str());
    if (error) *error = "cannot keep " + path.string() + " aside: " + std::strerror(err);
    return {};
  }
  std::error_code ec;
  // Listed again after the move, so the new copy counts among those kept. A failed removal is
  // ignored, since the file is already aside.
  for (const std::string& old : AsideCopiesToDrop(CopiesOf(path, tag))) {
    std::filesystem::remove(aside.parent_path() / old, ec);
  }
  return aside;
}

}  // namespace engine
