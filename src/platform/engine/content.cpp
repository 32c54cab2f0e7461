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
  if (auto it = failed_.find(key); it != failed_.end()) {
    lastError_ = it->second;
    Log::Error(lastError_);
    return nullptr;
  }
  std::string error;
  nlohmann::json doc;
  std::unique_ptr<Blueprint> bp;
  if (ReadJson(relative, doc, error)) bp = Blueprint::Compile(root_ + "/" + relative, doc, error);
  if (!bp) {
    failed_[key] = error;
    lastError_ = error;
    Log::Error(error);
    return nullptr;
  }
  const Blueprint* raw = bp.get();
  cache_[key] = std::move(bp);
  return raw;
}

const Blueprint* Content::Template(std::string_view path) {
  std::string p(path);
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
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
      std::string rel = fs::relative(f, base).replace_extension("").generic_string();
      const Blueprint* bp = scenes ? Scene(rel) : Template(rel);
      if (!bp) {
        errors.push_back(lastError_);
        continue;
      }
      BuildResult built = bp->Build(runtime_, *this);
      if (!built.error.empty()) errors.push_back(built.error);
    }
  };
  walk("templates", false);
  walk("scenes", true);
  return errors;
}

}  // namespace engine
