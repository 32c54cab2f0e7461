// Worlds the voxel benchmarks share: the shipped catalogue, and the terrain of the shipped world
// scene (its seed and its level area) around the scene's spawn.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/voxel/perlin_terrain.h"
#include "platform/voxel/world.h"

namespace voxel::bench {

[[noreturn]] inline void Fail(const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  std::abort();
}

inline const VoxelCatalogue& Catalogue() {
  static const VoxelCatalogue catalogue = [] {
    std::string error;
    auto c = VoxelCatalogue::LoadFolder(std::string(QUARRIMO_CONTENT_DIR) + "/voxels", &error);
    if (!c) Fail(error);
    return *c;
  }();
  return catalogue;
}

// The world scene's terrain settings as it ships them.
struct ShippedWorld {
  uint64_t seed = 0;
  LevelArea level;
  double spawnX = 0, spawnZ = 0;
};

inline const ShippedWorld& Shipped() {
  static const ShippedWorld shipped = [] {
    const std::string path =
        std::string(QUARRIMO_CONTENT_DIR) + "/scenes/Cubelore/Demos/Demo1_World/World_Scene.json";
    std::ifstream in(path);
    const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
    if (scene.is_discarded()) Fail("cannot read " + path);
    for (const nlohmann::json& root : scene.value("roots", nlohmann::json::array())) {
      for (const nlohmann::json& c : root.value("components", nlohmann::json::array())) {
        if (c.value("type", "") != "VoxelWorld") continue;
        ShippedWorld w;
        // As the world reads them: the seed as 32 bits, the level area's corners by column.
        w.seed = static_cast<uint32_t>(c.at("seed").get<int>());
        w.level = LevelArea::Spanning(c.at("levelTop").get<int>(), c.at("levelFrom")[0],
                                      c.at("levelFrom")[1], c.at("levelTo")[0], c.at("levelTo")[1],
                                      c.at("levelBlend").get<int>());
        w.spawnX = c.at("spawn")[0].get<double>();
        w.spawnZ = c.at("spawn")[2].get<double>();
        return w;
      }
    }
    Fail(path + " has no voxel world");
  }();
  return shipped;
}

inline PerlinTerrain ShippedTerrain() {
  return PerlinTerrain(*TerrainTypes::From(Catalogue(), nullptr), Shipped().level);
}

inline std::unique_ptr<World> TerrainWorld() {
  return std::make_unique<World>(Catalogue(), std::make_unique<PerlinTerrain>(ShippedTerrain()),
                                 Shipped().seed);
}

// Standing on the ground at the spawn column.
inline engine::Vec3d Spawn() {
  const ShippedWorld& w = Shipped();
  const int ground =
      ShippedTerrain().SurfaceHeight(w.seed, static_cast<int64_t>(std::floor(w.spawnX)),
                                     static_cast<int64_t>(std::floor(w.spawnZ)));
  return {w.spawnX, double(ground) + 2.0, w.spawnZ};
}

}  // namespace voxel::bench
