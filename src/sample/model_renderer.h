// What a renderer needs to draw a model part: the material it is drawn with, the switch that
// shows or hides it, its box, and the mesh's vertex colours.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/voxel/placeholder.h"
#include "platform/voxel/voxel.h"

namespace sample {

struct Material {
  std::string name;
  engine::Color colour;
  std::string texture;  // a texture name from content; empty draws the colour alone
};

// The material of that name shared by every renderer that names it; made on first use.
// NOTE: changing a shared material changes every renderer that uses it; take a copy to change
// one renderer alone.
std::shared_ptr<Material> SharedMaterial(std::string_view name);

class ModelRenderer : public engine::Component {
 public:
  std::string material;                      // name of the shared material it starts with
  std::shared_ptr<Material> sharedMaterial;  // what it is drawn with
  bool shown = true;                         // drawn while set (and while its object is active)
  engine::Vec3 centre;                       // of its box, relative to the object, before scale
  engine::Vec3 size = engine::Vec3::One();   // of its box, before scale

  // Its box in scene space. Rotations are not applied: the box stays axis-aligned.
  voxel::SceneBounds WorldBounds() const;

 protected:
  void OnCreate() override;
};

// A model part's mesh, as far as tinting needs it.
class ModelMesh : public engine::Component {
 public:
  std::string mesh;                     // the mesh's name in content
  std::vector<voxel::Color32> colours;  // per vertex
};

}  // namespace sample
