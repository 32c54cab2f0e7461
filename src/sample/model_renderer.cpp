/*
 * Shares one material per name for the whole run, so a change made through one holder shows for
 * all, and derives a renderer's bounds from its owner's position and scale.
 */
#include "sample/model_renderer.h"

#include <cmath>
#include <map>

namespace sample {

std::shared_ptr<Material> SharedMaterial(std::string_view name) {
  static std::map<std::string, std::shared_ptr<Material>, std::less<>> materials;
  auto it = materials.find(name);
  if (it == materials.end()) {
    auto made = std::make_shared<Material>();
    made->name = std::string(name);
    it = materials.emplace(std::string(name), std::move(made)).first;
  }
  return it->second;
}

voxel::SceneBounds ModelRenderer::WorldBounds() const {
  const engine::Vec3 scale = Owner().WorldScale();
  auto times = [](engine::Vec3 a, engine::Vec3 b) {
    return engine::Vec3{a.x * b.x, a.y * b.y, a.z * b.z};
  };
  // A mirrored scale gives a negative size: 2 times -1.5 is -3, returned as 3.
  const engine::Vec3 s = times(size, scale);
  return {Owner().WorldPosition() + times(centre, scale),
          {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}};
}

void ModelRenderer::OnCreate() {
  // A material assigned beforehand wins over the name.
  if (!sharedMaterial && !material.empty()) sharedMaterial = SharedMaterial(material);
}

}  // namespace sample
