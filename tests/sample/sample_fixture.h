// A running world scene with the whole game registered (its removal hook feeds the missions)
// and the sample types: flat ground whose first air cell is at `ground`, a small view, the
// game's placeholder template. Extra roots (a Demo, probes) go into the same scene.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/game_fixture.h"
#include "economy/data_manager.h"
#include "platform/voxel/voxel_world.h"
#include "sample/sample_types.h"
#include "sample/voxel_placeholder.h"

namespace sample::test {

constexpr int kGround = 8;  // the default first air cell: grass at 7, dirt 4 to 6, stone below

inline const char* kCatalogue = R"({
  "default": "stone",
  "voxels": [
    {"name": "grass", "color": "#6DAA45", "resistance": 20},
    {"name": "dirt", "color": "#8B5E34", "resistance": 20},
    {"name": "stone", "color": "#808080", "resistance": 60},
    {"name": "sand", "color": "#E3D39A", "resistance": 15},
    {"name": "water", "color": "#3F76E4B0", "liquid": true, "opacity": 2, "hidden": true},
    {"name": "trunk", "color": "#6B4A2B", "resistance": 40},
    {"name": "leaves", "color": "#3E8C33", "opacity": 2, "resistance": 5}
  ]
})";

// The game's placeholder as the world's template names it, with its crack overlay.
inline const char* kPlaceholderTemplate = R"({
  "name": "Placeholder",
  "components": [{"type": "VoxelPlaceholder", "damageIndicator": "#Cracks"}],
  "children": [{"name": "Cracks", "components": [
      {"type": "ModelRenderer", "material": "Cracks", "shown": false}]}]
})";

class SampleFixture : public testing_support::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    RegisterSampleTypes();
    std::filesystem::create_directories(root_ + "/voxels");
    std::ofstream(root_ + "/voxels/test.json") << kCatalogue;
    WriteTemplate("World/Placeholder", kPlaceholderTemplate);
  }

  // Loads the world scene with `extraRoots` after the world; `fields` override the world's.
  void StartWorld(const nlohmann::json& fields = nlohmann::json::object(),
                  const std::vector<nlohmann::json>& extraRoots = {}) {
    nlohmann::json world = {{"type", "VoxelWorld"},  {"terrain", "flat"},
                            {"flatHeight", kGround}, {"viewDistance", 2},
                            {"startRadius", 1},      {"spawn", {8.5, 0, 8.5}},
                            {"buildMode", true},     {"loadSaveAtStart", false}};
    if (fields.is_object()) world.update(fields);
    nlohmann::json roots = nlohmann::json::array();
    roots.push_back({{"name", "World"}, {"components", {world}}});
    for (const nlohmann::json& r : extraRoots)
      roots.push_back(r);
    LoadScene(roots.dump());
  }
  void UntilReady() {
    for (int i = 0; i < 600 && !W().IsReady(); ++i)
      Frames(1);
    ASSERT_TRUE(W().IsReady()) << "the start-up wait did not end";
  }
  void StartReady(const nlohmann::json& fields = nlohmann::json::object(),
                  const std::vector<nlohmann::json>& extraRoots = {}) {
    StartWorld(fields, extraRoots);
    UntilReady();
  }

  voxel::VoxelWorld& W() { return *voxel::VoxelWorld::Current(); }
  voxel::Voxel At(voxel::VoxelPos p) { return W().world().VoxelAt(p); }
  // The player (and so the camera, from the next frame) with its eye at a world position.
  void PutEye(engine::Vec3d eye, float yaw, float pitch = 0) {
    voxel::Player& p = W().player();
    p.gravity = false;
    p.Teleport({eye.x, eye.y - p.eyeHeight, eye.z});
    p.Look(yaw, pitch);
    Frames(1);
  }
  VoxelPlaceholder* PlaceholderAt(voxel::VoxelPos p) {
    return dynamic_cast<VoxelPlaceholder*>(
        W().GetPlaceholder(voxel::ChunkOf(p), voxel::LocalIndexOf(p), false));
  }
  int32_t CollectProgress() { return DataManager::Instance()->Progress(0)->amount; }
};

}  // namespace sample::test
