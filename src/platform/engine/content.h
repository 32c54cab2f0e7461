// The content store: scene and template files under the content folder, compiled once and
// kept for the whole run.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/blueprint.h"

namespace engine {

class Runtime;

class Content {
 public:
  Content(Runtime& runtime, std::string root);

  const std::string& Root() const { return root_; }
  // "Popups/Mask" -> <root>/templates/Popups/Mask.json. Logs the error and returns nullptr when
  // the file is missing or broken.
  const Blueprint* Template(std::string_view path);
  // "FirstLoading" -> <root>/scenes/FirstLoading.json. Same error handling as Template.
  const Blueprint* Scene(std::string_view name);
  // Loads every scene and template under the root and builds each once without running it;
  // returns every error found, of every file (empty when the content is sound).
  std::vector<std::string> ValidateAll();
  // Reads a data file under the root (item catalogues, settings); sets error when missing/bad.
  bool ReadJson(std::string_view relativePath, nlohmann::json& out, std::string& error) const;
  const std::string& LastError() const { return lastError_; }

 private:
  const Blueprint* Load(const std::string& key, const std::string& file);

  Runtime& runtime_;
  std::string root_;
  std::unordered_map<std::string, std::unique_ptr<Blueprint>> cache_;
  std::unordered_map<std::string, std::vector<std::string>> failed_;  // each error of the file
  std::string lastError_;
};

}  // namespace engine
