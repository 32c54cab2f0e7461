/*
 * Reads JSON files under the root, compiles them into blueprints and remembers both outcomes by
 * key, so a file that loaded or failed once gets the same answer for the rest of the run. Template
 * and Scene differ only in key prefix and folder, and both go through Load. ValidateAll uses the
 * same path for the files it finds, then builds each result to gather the field errors as well.
 */
#include "platform/engine/content.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/json_text.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"

namespace engine {
namespace fs = std::filesystem;

Content::Content(Runtime& runtime, std::string root) : runtime_(runtime), root_(std::move(root)) {}

bool Content::ReadJson(std::string_view relativePath, nlohmann::json& out,
                       std::string& error) const {
  std::string file = root_ + "/" + std::string(relativePath);
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file + ": cannot be read";
    return false;
  }
  std::stringstream buf;
  buf << in.rdbuf();
  std::string why;
  if (!ParseJson(buf.str(), out, why)) {
    error = file + ": " + why;
    return false;
  }
  return true;
}

const Blueprint* Content::Load(const std::string& key, const std::string& relative) {
  if (auto it = cache_.find(key); it != cache_.end()) return it->second.get();
  // A failed file is not read again; a repeated request logs just its first error, while the first
  // attempt logs them all.
  if (auto it = failed_.find(key); it != failed_.end()) {
    lastError_ = it->second.front();
    Log::Error(lastError_);
    return nullptr;
  }
  std::string error;
  std::vector<std::string> errors;
  nlohmann::json doc;
  std::unique_ptr<Blueprint> bp;
  if (ReadJson(relative, doc, error)) {
    bp = Blueprint::Compile(root_ + "/" + relative, doc, errors);
  } else {
    errors.push_back(error);
  }
  // One error is enough to refuse the file: whatever did compile is dropped with bp here.
  if (!errors.empty()) {
    for (const std::string& e : errors)
      Log::Error(e);
    lastError_ = errors.front();
    failed_[key] = std::move(errors);
    return nullptr;
  }
  // Taken before the move empties bp. The pointer stays valid when the map grows, because the map
  // holds the owner and not the blueprint itself.
  const Blueprint* raw = bp.get();
  cache_[key] = std::move(bp);
  return raw;
}

const Blueprint* Content::Template(std::string_view path) {
  std::string p(path);
  // The prefix keeps a template and a scene of the same name under separate keys.
  return Load("T:" + p, "templates/" + p + ".json");
}

const Blueprint* Content::Scene(std::string_view name) {
  std::string n(name);
  return Load("S:" + n, "scenes/" + n + ".json");
}

std::vector<std::string> Content::ValidateAll() {
  std::vector<std::string> errors;
  auto walk = [&](const std::string& sub, bool scenes) {
    fs::path base = fs::path(root_) / sub;
    if (!fs::exists(base)) return;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(base)) {
      if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    }
    // Directory iteration has no set order; sorting makes the errors come out in the same order
    // each time.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
      // Under templates, the file Popups/Mask.json becomes "Popups/Mask", the form that Template
      // expects.
      std::string rel = fs::relative(f, base).replace_extension("").generic_string();
      const Blueprint* bp = scenes ? Scene(rel) : Template(rel);
      std::unique_ptr<Blueprint> partial;
      if (!bp) {
        // The lookup cannot miss: Load returns nullptr only when the key has an entry in failed_.
        const std::vector<std::string>& all = failed_.at((scenes ? "S:" : "T:") + rel);
        errors.insert(errors.end(), all.begin(), all.end());
        // What did compile is built too, so the file's field errors show in the same reading.
        nlohmann::json doc;
        std::string unread;
        std::vector<std::string> again;
        const std::string relative = fs::relative(f, root_).generic_string();
        // The errors in `again` are left unused, since those of the first compile were already
        // added from failed_.
        if (ReadJson(relative, doc, unread)) partial = Blueprint::Compile(f.string(), doc, again);
        if (!partial) continue;
        bp = partial.get();
      }
      BuildResult built = bp->Build(runtime_, *this);
      errors.insert(errors.end(), built.errors.begin(), built.errors.end());
    }
  };
  walk("templates", false);
  walk("scenes", true);
  return errors;
}

}  // namespace engine
