// Scenes: the root objects built from one scene file.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Object;
class Blueprint;

struct Scene {
  std::string name;
  std::vector<std::unique_ptr<Object>> roots;  // sibling order of the roots
  bool keep = false;  // the holder of objects marked to survive scene loads
};

// A scene loading in the background. Its activation waits until released.
class SceneLoad {
 public:
  const std::string& Name() const { return name_; }
  bool IsLoaded() const { return loaded_; }  // ready to activate
  bool IsDone() const { return done_; }      // activated
  float Progress() const { return done_ ? 1.0f : loaded_ ? 0.9f : 0.0f; }
  void ReleaseActivation() { released_ = true; }  // activate as soon as it is loaded
  bool IsReleased() const { return released_; }

 private:
  friend class Runtime;
  std::string name_;
  const Blueprint* blueprint_ = nullptr;
  int framesLeft_ = 1;  // frames until the load counts as finished
  bool loaded_ = false;
  bool released_ = false;
  bool done_ = false;
};

}  // namespace engine
