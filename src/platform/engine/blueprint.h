// Compiled content: the object tree of a scene or template file, ready to be built many times.
//
// A file is one object (a template) or {"scene": name, "roots": [objects]} (a scene):
//   {"name": "PausePopup", "active": false, "position": [0,0,0], "scale": [1,1,1],
//    "rect": {"anchorMin": [0,0], "anchorMax": [1,1], ...},      // shorthand for RectLayout
//    "components": [{"type": "PausePopup", "bgScale": "#Panel"}],
//    "children": [{"name": "Panel", ...}]}
// Inside a file "#A/B" names an object by the names from the file's top (a template's root is
// "#"; a scene's roots are its first names) and "@Popups/Mask" names another template.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/object.h"

namespace engine {

struct TypeInfo;
struct FieldInfo;
class Content;

// How deep objects may nest in one file; a deeper file is refused with the path where it goes
// too deep.
constexpr int kMaxObjectDepth = 64;

struct ComponentPlan {
  const TypeInfo* type = nullptr;
  std::vector<std::pair<const FieldInfo*, nlohmann::json>> fields;
};

struct BlueprintNode {
  std::string name;
  bool active = true;
  int parent = -1;   // index into the nodes, -1 for a top-level object
  std::string path;  // "#" path of the node, for references and messages
  Transform transform;
  std::vector<ComponentPlan> components;
};

struct BuildResult {
  std::vector<std::unique_ptr<Object>> roots;  // detached: no hooks have run
  std::string error;                           // "file: object 'path': what"; roots empty then
  std::vector<std::string> errors;             // every field that failed, `error` first
};

class Blueprint {
 public:
  // Compiles a parsed file. On error returns nullptr and sets error ("file: object 'p': ...")
  // to the first of its errors.
  static std::unique_ptr<Blueprint> Compile(const std::string& file, const nlohmann::json& doc,
                                            std::string& error);
  // The same, adding every error of the file to `errors`, and returning what did compile (the
  // objects, components and fields without errors) for a checker to build on; a file with
  // errors is refused all the same. Nullptr when nothing compiled.
  static std::unique_ptr<Blueprint> Compile(const std::string& file, const nlohmann::json& doc,
                                            std::vector<std::string>& errors);

  const std::string& File() const { return file_; }
  const std::string& Name() const { return name_; }  // template root name or scene name
  bool IsScene() const { return isScene_; }
  const std::vector<BlueprintNode>& Nodes() const { return nodes_; }
  bool RootActive() const { return !nodes_.empty() && nodes_[0].active; }

  // Builds detached objects with their components and fields; nothing is half-built: on any
  // error everything made so far is discarded (every field is still tried, for the errors).
  BuildResult Build(Runtime& runtime, Content& content) const;

 private:
  std::string file_;
  std::string name_;
  bool isScene_ = false;
  std::vector<BlueprintNode> nodes_;  // pre-order
  std::unordered_map<std::string, int> byPath_;
};

}  // namespace engine
