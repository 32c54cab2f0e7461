/*
 * Turns the JSON of a scene or a template into a flat list of node plans, then builds live objects
 * from that list. Compile runs the Compiler, which checks names, keys and component types and
 * records the path of each object it accepts. Build first makes the objects with their components
 * and only then sets the fields, through a FileContext that resolves '#' references by those paths
 * and '@' references through Content. A node's index in the list ties the stages together: parent
 * links, the path table and the built objects all use it.
 */
#include "platform/engine/blueprint.h"

#include "platform/engine/component.h"
#include "platform/engine/content.h"
#include "platform/engine/field_codec.h"
#include "platform/engine/registry.h"

namespace engine {
namespace {

using nlohmann::json;

// out is written only when all three numbers were read, so a bad value leaves the transform's
// default in place.
std::string ReadVec3(const json& j, Vec3& out) {
  float v[3];
  std::string err = ReadFloats(j, v, 3, "[x, y, z]");
  if (err.empty()) out = {v[0], v[1], v[2]};
  return err;
}

std::string ReadQuat(const json& j, Quat& out) {
  float v[4];
  std::string err = ReadFloats(j, v, 4, "[x, y, z, w]");
  if (err.empty()) out = {v[0], v[1], v[2], v[3]};
  return err;
}

// Compiles a whole file and keeps every error it finds: a bad key, component or field is noted
// and passed over, so the rest of the file is still read.
struct Compiler {
  std::string file;
  // Both references point into the Blueprint being compiled, so nodes and paths land there
  // directly; only the errors are held here.
  std::vector<BlueprintNode>& nodes;
  std::unordered_map<std::string, int>& byPath;
  std::vector<std::string> errors;

  // The result is always false, so a caller can note the error and return or store the failure in
  // one statement.
  bool Fail(const std::string& path, const std::string& what) {
    errors.push_back(file + ": object '" + path + "': " + what);
    return false;
  }

  bool Components(const json& list, BlueprintNode& node) {
    if (!list.is_array()) return Fail(node.path, "\"components\" must be an array");
    bool ok = true;
    for (const json& c : list) {
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
        ok = Fail(node.path, "a component needs a \"type\" text");
        continue;
      }
      // Component stands left of the && so that it still runs after an earlier failure; the other
      // way round, the first bad component would hide the errors of those after it.
      ok = Component(c["type"].get<std::string>(), c, node) && ok;
    }
    return ok;
  }

  // Checks the type and the field names only. The values are kept as JSON and judged by each
  // field's setter in Build, when the objects they may refer to exist. A plan with an unknown
  // field is still added, without that field.
  bool Component(const std::string& typeName, const json& c, BlueprintNode& node) {
    const TypeInfo* type = Registry::Get().Find(typeName);
    if (!type) return Fail(node.path, "unknown component type '" + typeName + "'");
    if (!type->make) return Fail(node.path, "component type '" + typeName + "' is abstract");
    ComponentPlan plan{type, {}};
    bool ok = true;
    for (auto it = c.begin(); it != c.end(); ++it) {
      if (it.key() == "type") continue;
      const FieldInfo* field = type->FindField(it.key());
      if (!field) {
        ok = Fail(node.path, "'" + typeName + "' has no field '" + it.key() + "'");
        continue;
      }
      plan.fields.emplace_back(field, it.value());
    }
    node.components.push_back(std::move(plan));
    return ok;
  }

  bool Node(const json& j, int parent, const std::string& parentPath, bool isTemplateRoot,
            int depth) {
    if (!j.is_object()) return Fail(parentPath, "an object must be a JSON object");
    if (!j.contains("name") || !j["name"].is_string()) {
      return Fail(parentPath, "an object needs a \"name\" text");
    }
    // Compiling, building and every walk of the tree recurse once per level.
    if (depth > kMaxObjectDepth) {
      // A root is level 1, so a tree of exactly kMaxObjectDepth levels passes. A deeper object is
      // left out together with everything below it.
      return Fail(parentPath,
                  "objects are nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    }
    BlueprintNode node;
    node.name = j["name"].get<std::string>();
    node.parent = parent;
    // A template's root is "#" itself and is not named in the paths below it: its child A is "#A"
    // and A's child B is "#A/B". A scene's roots come in with the parent path "#", so a root A is
    // "#A" there too.
    if (isTemplateRoot) {
      node.path = "#";
    } else {
      node.path =
          parentPath == "#" || parentPath.empty() ? "#" + node.name : parentPath + "/" + node.name;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      const json& v = it.value();
      if (k == "name" || k == "children" || k == "components") continue;
      if (k == "active") {
        if (v.is_boolean()) {
          node.active = v.get<bool>();
        } else {
          Fail(node.path, "\"active\" must be true or false");
        }
      } else if (k == "position" || k == "scale" || k == "rotation") {
        Transform& t = node.transform;
        std::string err = k == "rotation"
                              ? ReadQuat(v, t.localRotation)
                              : ReadVec3(v, k == "position" ? t.localPosition : t.localScale);
        if (!err.empty()) Fail(node.path, "\"" + k + "\": " + err);
      } else if (k == "rect") {
        if (!v.is_object()) {
          Fail(node.path, "\"rect\" must be an object");
        } else {
          // The members of "rect" are read as the fields of a RectLayout component. This happens
          // before "components" is read, so the layout comes first in the node's list.
          Component("RectLayout", v, node);
        }
      } else {
        Fail(node.path, "unknown key '" + k + "'");
      }
    }
    if (j.contains("components")) Components(j["components"], node);
    if (byPath.contains(node.path)) {
      // Same-named siblings stay legal; references resolve to the first of them.
    } else {
      // The node is pushed just below, so the present size is the index it will get. With two
      // siblings A at 3 and 4, "#A" stays 3.
      byPath[node.path] = static_cast<int>(nodes.size());
    }
    // The index and a copy of the path are taken before the node is moved away. The children need
    // both, and a reference into nodes could dangle once their own pushes make the vector grow.
    int index = static_cast<int>(nodes.size());
    std::string path = node.path;
    nodes.push_back(std::move(node));
    if (j.contains("children")) {
      const json& children = j["children"];
      if (!children.is_array()) return Fail(path, "\"children\" must be an array");
      for (const json& child : children) {
        // The result is dropped on purpose: the error is already noted, and the remaining siblings
        // are still compiled. Since a parent is pushed before its children, its index is lower
        // than theirs, which Build relies on.
        Node(child, index, path, false, depth + 1);
      }
    }
    return true;
  }
};

// Resolves references against the objects of one build.
class FileContext : public BuildContext {
 public:
  // Holds references only, so it must not outlive the Build call whose object list it reads.
  FileContext(const Blueprint& bp, const std::unordered_map<std::string, int>& byPath,
              const std::vector<Object*>& objects, Content& content)
      : bp_(bp), byPath_(byPath), objects_(objects), content_(content) {}

  Object* ResolveObject(std::string_view ref, std::string& err) override {
    if (ref.empty() || ref[0] != '#') {
      err = "an object reference starts with '#'";
      return nullptr;
    }
    auto it = byPath_.find(std::string(ref));
    if (it == byPath_.end()) {
      err = "no object '" + std::string(ref) + "' in " + bp_.File();
      return nullptr;
    }
    // Objects are stored at their node's index, so the index found by path picks the object of
    // this build.
    return objects_[static_cast<size_t>(it->second)];
  }

  const Blueprint* ResolveTemplate(std::string_view ref, std::string& err) override {
    if (ref.empty() || ref[0] != '@') {
      err = "a template reference starts with '@'";
      return nullptr;
    }
    const Blueprint* bp = content_.Template(ref.substr(1));
    if (!bp) err = "no template '" + std::string(ref.substr(1)) + "'";
    return bp;
  }

 private:
  const Blueprint& bp_;
  const std::unordered_map<std::string, int>& byPath_;
  const std::vector<Object*>& objects_;
  Content& content_;
};

}  // namespace

// The strict form: a single error discards the blueprint, and only the first message is passed on.
std::unique_ptr<Blueprint> Blueprint::Compile(const std::string& file, const json& doc,
                                              std::string& error) {
  std::vector<std::string> errors;
  std::unique_ptr<Blueprint> bp = Compile(file, doc, errors);
  if (errors.empty()) return bp;
  error = errors.front();
  return nullptr;
}

// The lenient form: errors are appended, and a blueprint may come back alongside them without the
// parts that failed. A caller must look at errors as well as at the pointer.
std::unique_ptr<Blueprint> Blueprint::Compile(const std::string& file, const json& doc,
                                              std::vector<std::string>& errors) {
  auto bp = std::make_unique<Blueprint>();
  bp->file_ = file;
  Compiler c{file, bp->nodes_, bp->byPath_, {}};
  if (doc.is_object() && doc.contains("scene")) {
    bp->isScene_ = true;
    if (!doc["scene"].is_string()) {
      errors.push_back(file + ": \"scene\" must be the scene's name");
      return nullptr;
    }
    bp->name_ = doc["scene"].get<std::string>();
    if (!doc.contains("roots") || !doc["roots"].is_array()) {
      errors.push_back(file + ": a scene needs a \"roots\" array");
      return nullptr;
    }
    for (const json& root : doc["roots"]) {
      c.Node(root, -1, "#", false, 1);
    }
  } else {
    c.Node(doc, -1, "", true, 1);
    if (!bp->nodes_.empty()) bp->name_ = bp->nodes_[0].name;
  }
  errors.insert(errors.end(), c.errors.begin(), c.errors.end());
  // A template's list is empty only when its root was refused, and the reason is then already in
  // errors.
  if (!bp->isScene_ && bp->nodes_.empty()) return nullptr;  // a scene may hold no objects
  return bp;
}

// Changes nothing in the blueprint, so one compiled template can be built many times, each time
// into new objects.
BuildResult Blueprint::Build(Runtime& runtime, Content& content) const {
  BuildResult result;
  std::vector<std::unique_ptr<Object>> owned;
  std::vector<Object*> objects(nodes_.size(), nullptr);
  // Objects first, linked as a detached forest; references need them all to exist.
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const BlueprintNode& n = nodes_[i];
    auto obj = std::make_unique<Object>(runtime, n.name);
    obj->transform = n.transform;
    obj->active_ = n.active;
    objects[i] = obj.get();
    // Components are added in plan order, because the second pass pairs plan and component by
    // position. The make hook is present here, as the Compiler refuses types without one.
    for (const ComponentPlan& plan : n.components) {
      std::unique_ptr<Component> comp = plan.type->make();
      comp->owner_ = obj.get();
      comp->type_ = plan.type;
      obj->components_.push_back(std::move(comp));
    }
    if (n.parent < 0) {
      owned.push_back(std::move(obj));
    } else {
      // The parent has the lower index, so it was made earlier in this loop. Its pointer stays
      // good because moving a unique_ptr does not move the object.
      Object* parent = objects[static_cast<size_t>(n.parent)];
      obj->parent_ = parent;
      parent->children_.push_back(std::move(obj));
    }
  }
  FileContext ctx(*this, byPath_, objects, content);
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const BlueprintNode& n = nodes_[i];
    for (size_t c = 0; c < n.components.size(); ++c) {
      Component& comp = *objects[i]->components_[c];
      for (const auto& [field, value] : n.components[c].fields) {
        // A failed field does not stop the loop, so one build reports every bad value.
        std::string err = field->set(comp, value, ctx);
        if (!err.empty()) {
          result.errors.push_back(file_ + ": object '" + n.path + "': " +
                                  n.components[c].type->name + "." + field->name + ": " + err);
        }
      }
    }
  }
  if (!result.errors.empty()) {
    result.error = result.errors.front();
    return result;  // `owned` goes out of scope: nothing half-built survives
  }
  result.roots = std::move(owned);
  return result;
}

}  // namespace engine
