// A small catalogue and world builders shared by the voxel tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/voxel/world.h"

namespace voxel::test {

// The tests count on these values, such as dirt's 20 and block's 40 resistance points, ice leaving
// water behind and trunk being the collapsing type. Changing one means reworking the expectations.
inline const char* kTestCatalogue = R"({
  "default": "block",
  "voxels": [
    {"name": "stone", "color": "#808080", "resistance": 60},
    {"name": "dirt", "color": "#8B5E34", "resistance": 20},
    {"name": "water", "color": "#3F76E4B0", "liquid": true, "opacity": 2, "hidden": true},
    {"name": "trunk", "color": "#6B4A2B", "resistance": 40, "collapse": true},
    {"name": "leaves", "color": "#3E8C33", "opacity": 2, "resistance": 5},
    {"name": "glass", "color": "#D5F1FF60", "opacity": 0, "resistance": 10},
    {"name": "torch", "model": "torch", "light": 14, "resistance": 1},
    {"name": "block", "color": "#F2F2F2", "resistance": 40},
    {"name": "ice", "color": "#A8D4FFC0", "opacity": 3, "resistance": 12, "replacement": "water"},
    {"name": "frosted", "color": "#E0E0F0A0", "opacity": 1, "resistance": 8}
  ]
})";

// Parsed once, on first use, and kept for the rest of the run. A load error is recorded as a test
// failure, and an empty catalogue takes its place.
inline const VoxelCatalogue& TestCatalogue() {
  static const VoxelCatalogue catalogue = [] {
    std::string error;
    auto c = VoxelCatalogue::Load({{"test.json", kTestCatalogue}}, &error);
    if (!c) ADD_FAILURE() << error;
    return c ? *c : VoxelCatalogue{};
  }();
  return catalogue;
}

// The name must be one in kTestCatalogue, as the lookup result is dereferenced unchecked.
inline VoxelTypeId Type(const char* name) {
  return *TestCatalogue().IdOf(name);
}

// Stone below y = 0, air above: ground that goes on for ever.
class FlatGenerator : public ChunkGenerator {
 public:
  // Ignores the seed. Chunks at y = 0 and above are left unwritten, which stands for air, and are
  // marked by the returned true.
  GeneratedTraits Generate(uint64_t, ChunkPos pos, VoxelWriter& out) override {
    if (pos.y < 0) out.Fill(Type("stone"));
    return {pos.y >= 0};
  }
};

inline std::unique_ptr<World> FlatWorld() {
  return std::make_unique<World>(TestCatalogue(), std::make_unique<FlatGenerator>());
}
inline std::unique_ptr<World> EmptyWorld() {
  return std::make_unique<World>(TestCatalogue(), nullptr);
}

// Generates and meshes the chunks within `r` of the origin chunk, as the streamer would.
inline void RenderAround(World& w, ChunkPos centre, int r) {
  // Generates one layer more than is meshed, so that the meshed chunks have their neighbours: with
  // r = 1, 125 chunks are generated and the inner 27 remeshed.
  for (int y = -r - 1; y <= r + 1; ++y)
    for (int z = -r - 1; z <= r + 1; ++z)
      for (int x = -r - 1; x <= r + 1; ++x)
        w.GetChunk(centre + ChunkPos{x, y, z});
  for (int y = -r; y <= r; ++y)
    for (int z = -r; z <= r; ++z)
      for (int x = -r; x <= r; ++x)
        w.Remesh(centre + ChunkPos{x, y, z});
  w.FlushRemesh(SIZE_MAX);
}

// A chunk without a mesh gives 0, so callers can compare versions without asking first whether
// there is one.
inline uint32_t MeshVersion(const World& w, ChunkPos p) {
  const ChunkMesh* m = w.MeshOf(p);
  return m ? m->version : 0;
}

}  // namespace voxel::test
