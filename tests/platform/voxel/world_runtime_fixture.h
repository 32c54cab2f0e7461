// A running world scene over temporary content: flat ground whose top cell is y = 7 (the
// player stands at y = 8), a small view, the default UI, and templates for a placeholder, a
// thrown ball and two models. Hooks are cleared around every test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/runtime_fixture.h"
#include "platform/engine/registry.h"
#include "platform/voxel/default_world_ui.h"
#include "platform/voxel/voxel_types.h"
#include "platform/voxel/voxel_world.h"

namespace voxel::test {

// Records every contact its object reports.
class ContactRecorder : public engine::Component {
 public:
  std::vector<engine::Contact> contacts;

 protected:
  void OnFirstContact(const engine::Contact& c) override { contacts.push_back(c); }
};

constexpr int kGround = 8;  // the first cell of air above the flat ground

inline const char* kWorldCatalogue = R"({
  "default": "stone",
  "voxels": [
    {"name": "grass", "color": "#6DAA45", "resistance": 20, "pickupSound": "dig_grass",
     "stepSound": "step_grass"},
    {"name": "dirt", "color": "#8B5E34", "resistance": 20},
    {"name": "stone", "color": "#808080", "resistance": 60, "pickupSound": "dig_stone"},
    {"name": "sand", "color": "#E3D39A", "resistance": 15},
    {"name": "water", "color": "#3F76E4B0", "liquid": true, "opacity": 2, "hidden": true},
    {"name": "trunk", "color": "#6B4A2B", "resistance": 40, "collapse": true},
    {"name": "leaves", "color": "#3E8C33", "opacity": 2, "resistance": 5},
    {"name": "plank", "color": "#B8945F", "resistance": 30, "stepSound": "step_wood"},
    {"name": "torch", "color": "#FFD060", "model": "torch", "modelCentre": [0, -0.2, 0],
     "modelSize": [0.2, 0.6, 0.2], "light": 14, "resistance": 1}
  ]
})";

class WorldFixture : public testing_support::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    RegisterVoxelTypes();
    engine::Registry::Get().Add<ContactRecorder>("ContactRecorder");
    savesDir_ = root_ + "/worlds";
    world_.savesFolder = savesDir_;
    std::filesystem::create_directories(root_ + "/voxels");
    std::ofstream(root_ + "/voxels/test.json") << kWorldCatalogue;
    WriteTemplate("World/Placeholder", R"({"name": "Placeholder",
        "components": [{"type": "Placeholder"}]})");
    WriteTemplate("Items/Ball", R"({"name": "Ball", "components": [
        {"type": "RigidBody", "shape": 1, "radius": 0.25}, {"type": "ContactRecorder"}]})");
    WriteTemplate("Models/Post", R"({"name": "Post", "components": [{"type": "VoxelModel",
        "cells": [[0, 0, 0, "plank"], [0, 1, 0, "plank"], [0, 2, 0, "torch", "#FF0000FF"]]}]})");
    MakeRuntime();
  }
  void TearDown() override {
    rt_.reset();  // the world goes while its services are still there
    RuntimeFixture::TearDown();
  }
  void HandServices(engine::Runtime& runtime) override { runtime.SetService(&world_); }

  // Loads the world scene; `fields` override the world's content fields.
  void StartWorld(const nlohmann::json& fields = nlohmann::json::object()) {
    nlohmann::json world = {{"type", "VoxelWorld"}, {"terrain", "flat"}, {"flatHeight", kGround},
                            {"viewDistance", 2},    {"startRadius", 1},  {"spawn", {8.5, 0, 8.5}},
                            {"buildMode", true}};
    world.update(fields);
    nlohmann::json roots = nlohmann::json::array();
    roots.push_back({{"name", "World"}, {"components", {world}}});
    roots.push_back({{"name", "WorldUi"},
                     {"components",
                      {{{"type", "UiRoot"}},
                       {{"type", "DefaultWorldUi"},
                        {"txtStatus", "#WorldUi/Status"},
                        {"objInitPanel", "#WorldUi/InitPanel"},
                        {"txtItem", "#WorldUi/Item"}}}},
                     {"children",
                      {{{"name", "Status"}, {"components", {{{"type", "TextLabel"}}}}},
                       {{"name", "Item"}, {"components", {{{"type", "TextLabel"}}}}},
                       {{"name", "InitPanel"}}}}});
    LoadScene(roots.dump());
  }

  // Frames until the start-up wait has ended; fails the test after 10 s of game time.
  void UntilReady() {
    for (int i = 0; i < 600 && !W().IsReady(); ++i)
      Frames(1);
    ASSERT_TRUE(W().IsReady()) << "the start-up wait did not end";
  }
  void StartReady(const nlohmann::json& fields = nlohmann::json::object()) {
    StartWorld(fields);
    UntilReady();
  }

  VoxelWorld& W() { return *VoxelWorld::Current(); }
  DefaultWorldUi& Ui() { return *DefaultWorldUi::Current(); }
  Voxel At(int64_t x, int64_t y, int64_t z) { return W().world().VoxelAt({x, y, z}); }
  std::string TypeAt(int64_t x, int64_t y, int64_t z) {
    return W().catalogue().Get(At(x, y, z).type).name;
  }
  VoxelTypeId Id(const char* name) { return *W().catalogue().IdOf(name); }
  // The player stands still at (x, ground, z) looking as told.
  void Stand(double x, double z, float yaw, float pitch) {
    W().player().gravity = false;
    W().player().Teleport({x, double(kGround), z});
    W().player().Look(yaw, pitch);
    Frames(1);
  }
  int IndexOfItem(const std::string& name) {
    auto& list = W().playerItems().Items();
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].item && list[i].item->name == name) return static_cast<int>(i);
    return -1;
  }

  WorldServices world_;  // handed to every runtime; hooks empty unless a test fills them
  std::string savesDir_;
};

}  // namespace voxel::test
