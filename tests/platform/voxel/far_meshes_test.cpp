#include "platform/voxel/far_meshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/voxel/perlin_terrain.h"
#include "voxel_fixture.h"

namespace voxel {
namespace {

// The shipped catalogue and hills: the coarse cells are checked against real terrain.
const VoxelCatalogue& Shipped() {
  static const VoxelCatalogue c =
      *VoxelCatalogue::LoadFolder(std::string(QUARRIMO_CONTENT_DIR) + "/voxels", nullptr);
  return c;
}

class FarMeshesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    terrain_ = new PerlinTerrain(*TerrainTypes::From(Shipped(), nullptr));
    world_ = std::make_unique<World>(Shipped(), std::unique_ptr<ChunkGenerator>(terrain_), 5);
    palette_ = MeshPalette::From(Shipped());
  }
  // The block of `level` around the surface at column (x, z), with a chunk all round; with
  // `middle`, at the first column from there on whose surface lies in the block's middle half.
  ChunkPos SurfaceBlock(int level, int64_t x, int64_t z, bool middle = false) {
    const int span = FarScale(level) * kChunkSize;
    auto at = [&] { return terrain_->SurfaceHeight(world_->seed(), x, z); };
    while (middle && (at() % span < span / 4 || at() % span > span * 3 / 4))
      x += 37;
    const int y = at();
    const ChunkPos block = FarBlockOf(ChunkOf({x, y, z}), level);
    const int f = FarScale(level);
    for (int cy = -1; cy <= f; ++cy)
      for (int cz = -1; cz <= f; ++cz)
        for (int cx = -1; cx <= f; ++cx)
          world_->GetChunk({block.x * f + cx, block.y * f + cy, block.z * f + cz});
    return block;
  }
  // Over each column of world cells, the top of the highest upward face the mesh shows.
  static std::map<std::pair<int64_t, int64_t>, int64_t> Tops(const ChunkMesh& mesh, int level,
                                                             ChunkPos block) {
    const int f = FarScale(level);
    const int64_t ox = int64_t{block.x} * f * kChunkSize, oy = int64_t{block.y} * f * kChunkSize,
                  oz = int64_t{block.z} * f * kChunkSize;
    std::map<std::pair<int64_t, int64_t>, int64_t> tops;
    for (size_t i = 0; i < mesh.QuadCount(); ++i) {
      const PackedQuad& q = mesh.quads[i];
      if (q.FaceOf() != kPosY) continue;
      // Up faces run along x (width) and z (height).
      for (int64_t x = q.X() * f; x < (q.X() + q.Width()) * f; ++x)
        for (int64_t z = q.Z() * f; z < (q.Z() + q.Height()) * f; ++z) {
          int64_t& top = tops.try_emplace({ox + x, oz + z}, INT64_MIN).first->second;
          top = std::max(top, oy + (q.Y() + 1) * f);
        }
    }
    return tops;
  }
  // The highest drawn cell of the column within the block's height, if any.
  int64_t FineTop(int level, ChunkPos block, int64_t x, int64_t z) const {
    const int64_t span = int64_t{FarScale(level)} * kChunkSize, lo = block.y * span;
    for (int64_t y = lo + span - 1; y >= lo; --y)
      if (world_->VoxelAt({x, y, z}).IsDrawn()) return y;
    return INT64_MIN;
  }

  PerlinTerrain* terrain_ = nullptr;  // owned by the world
  std::unique_ptr<World> world_;
  MeshPalette palette_;
};

// A coarse cell shows wherever one of its cells is drawn: over every F by F patch of columns the
// coarse top lies on the coarse cell that holds the patch's highest cell, never below it and
// never a whole coarse cell above it, at both levels and on hills, trees and water alike.
TEST_F(FarMeshesTest, CoarseTopsStandOnTheHighestCellOfTheirPatch) {
  for (int level = 1; level <= kFarLevels; ++level) {
    for (int64_t column : {0, 300, -170}) {
      const ChunkPos block = SurfaceBlock(level, column, column / 2, true);
      FarMesher mesher;
      ChunkMesh mesh;
      ASSERT_TRUE(mesher.Build(world_->chunks(), palette_, level, block, mesh));
      const auto tops = Tops(mesh, level, block);
      const int f = FarScale(level);
      const int64_t span = int64_t{f} * kChunkSize, top = (block.y + 1) * span;
      size_t checked = 0;
      for (int64_t px = block.x * span; px < (block.x + 1) * span; px += f) {
        for (int64_t pz = block.z * span; pz < (block.z + 1) * span; pz += f) {
          int64_t highest = INT64_MIN;
          for (int64_t x = px; x < px + f; ++x)
            for (int64_t z = pz; z < pz + f; ++z)
              highest = std::max(highest, FineTop(level, block, x, z));
          // A patch reaching the block's top layer may be covered from the block above.
          if (highest == INT64_MIN || highest >= top - f) continue;
          const int64_t expected = (highest / f + 1) * f;  // top of the coarse cell holding it
          for (int64_t x = px; x < px + f; ++x)
            for (int64_t z = pz; z < pz + f; ++z) {
              auto it = tops.find({x, z});
              ASSERT_NE(it, tops.end()) << "level " << level << ": no top over " << x << "," << z;
              EXPECT_EQ(it->second, expected) << "level " << level << " at " << x << "," << z;
            }
          ++checked;
        }
      }
      EXPECT_GT(checked, 16u * 16u / 4) << "the surface lies within the block";
    }
  }
}

// Beyond its ring a far block is built from the cells, and built again once an edit there has
// remeshed its chunk; a block nearer than its ring, or beyond the view, keeps no far mesh.
TEST_F(FarMeshesTest, AnEditRebuildsTheFarMeshOfItsBlock) {
  const ChunkPos block = SurfaceBlock(1, 40, 40);
  for (int cy = -1; cy <= 2; ++cy)
    for (int cz = -1; cz <= 2; ++cz)
      for (int cx = -1; cx <= 2; ++cx)
        world_->Remesh({block.x * 2 + cx, block.y * 2 + cy, block.z * 2 + cz});
  const ChunkPos far{block.x * 2, block.y * 2, block.z * 2 - 9};  // 9 chunks away
  auto always = [] { return true; };
  world_->BuildFarMeshes(far, 16, always);
  const ChunkMesh* mesh = world_->far().Find(1, block);
  ASSERT_NE(mesh, nullptr);
  const uint32_t before = mesh->version;

  // A pillar in the air over the block's first column.
  const int64_t x = int64_t{block.x} * 32, z = int64_t{block.z} * 32;
  const int64_t y = FineTop(1, block, x, z) + 3;
  ASSERT_LT(y, (block.y + 1) * 32 - 2);
  ASSERT_TRUE(world_->PlaceVoxel({x, y, z}, *Shipped().IdOf("stone")));
  world_->BuildFarMeshes(far, 16, always);
  mesh = world_->far().Find(1, block);
  ASSERT_NE(mesh, nullptr);
  EXPECT_GT(mesh->version, before);
  EXPECT_EQ(Tops(*mesh, 1, block).at({x, z}), (y / 2 + 1) * 2) << "the new cell shows";

  world_->PlaceVoxel({x, y - 1, z}, *Shipped().IdOf("stone"));
  const ChunkPos near{block.x * 2, block.y * 2, block.z * 2 - 3};
  world_->BuildFarMeshes(near, 16, always);
  EXPECT_EQ(world_->far().Find(1, block), nullptr) << "within the chunks' own ring";
  world_->BuildFarMeshes(far, 16, always);
  EXPECT_NE(world_->far().Find(1, block), nullptr) << "built again once the player is away";
  world_->PlaceVoxel({x, y - 2, z}, *Shipped().IdOf("stone"));
  world_->BuildFarMeshes(far, 5, always);
  EXPECT_EQ(world_->far().Find(1, block), nullptr) << "beyond the view";
}

// A far block is rebuilt only while there is time; what waits is built nearest first.
TEST_F(FarMeshesTest, BuildsWithinTheTimeGivenNearestFirst) {
  const ChunkPos a = SurfaceBlock(1, 0, 0), b = SurfaceBlock(1, 0, 160);
  for (const ChunkPos& block : {a, b})
    for (int cy = 0; cy < 2; ++cy)
      for (int cz = 0; cz < 2; ++cz)
        for (int cx = 0; cx < 2; ++cx)
          world_->Remesh({block.x * 2 + cx, block.y * 2 + cy, block.z * 2 + cz});
  const ChunkPos centre{a.x * 2, a.y * 2, a.z * 2 - 8};  // a is nearer than b
  world_->BuildFarMeshes(centre, 32, [&] { return !world_->far().Find(1, a); });
  EXPECT_NE(world_->far().Find(1, a), nullptr);
  EXPECT_EQ(world_->far().Find(1, b), nullptr) << "the farther one waits";
  world_->BuildFarMeshes(centre, 32, [] { return true; });
  EXPECT_NE(world_->far().Find(1, b), nullptr);
}

}  // namespace
}  // namespace voxel
