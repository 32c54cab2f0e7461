#include <gtest/gtest.h>

#include "common/mesh_reference.h"
#include "platform/voxel/chunk_mesher.h"
#include "voxel_fixture.h"

namespace voxel {
namespace {

using test::Type;

struct MeshFixture : ::testing::Test {
  MeshPalette palette = MeshPalette::From(test::TestCatalogue());
  ChunkMesher mesher;
  Chunk chunk{{0, 0, 0}};

  // Gives the cell itself full sun; a face takes its light from the cell in front of it, so this
  // does not light the cube's own faces.
  void Put(int x, int y, int z, const char* type) {
    Voxel v = test::TestCatalogue().MakeVoxel(Type(type));
    v.SetSun(15);
    chunk.Set(VoxelIndex(x, y, z), v);
  }
  // A null neighbour counts as open space, so by default cubes at the chunk border show their
  // outer faces. Each call fills a new mesh, so versions do not carry over from one call to the
  // next.
  ChunkMesh Build(std::array<const Chunk*, kFaceCount> neighbours = {}) {
    ChunkMesh mesh;
    mesher.Build({&chunk, neighbours, &palette}, mesh);
    return mesh;
  }
};

TEST_F(MeshFixture, LoneCubeHasOneQuadPerDirectionInItsOwnRange) {
  Put(4, 5, 6, "stone");
  const ChunkMesh m = Build();
  ASSERT_EQ(m.QuadCount(), 6u);
  EXPECT_EQ(m.OpaqueCount(), 6u);
  // Quads are grouped by direction: range k runs from faceStart[k] up to, not including,
  // faceStart[k + 1]. RangeOf and kRangeOrder translate between direction and range and must stay
  // inverse to each other.
  for (int f = 0; f < kFaceCount; ++f) {
    const int k = RangeOf(f);
    ASSERT_EQ(kRangeOrder[k], f);
    ASSERT_EQ(m.faceStart[k + 1] - m.faceStart[k], 1u) << "face " << f;
    const PackedQuad& q = m.quads[m.faceStart[k]];
    EXPECT_EQ(q.FaceOf(), f);
    EXPECT_EQ(q.X(), 4);
    EXPECT_EQ(q.Y(), 5);
    EXPECT_EQ(q.Z(), 6);
    EXPECT_EQ(q.Width(), 1);
    EXPECT_EQ(q.Height(), 1);
  }
}

TEST_F(MeshFixture, BuffersAreExactlyTheCountedSizeForTheCheckerboard) {
  for (int i = 0; i < kChunkVolume; ++i) {
    // Half of the 4096 cells are filled and no two share a face, so all six faces of each of the
    // 2048 cubes show and none can merge: 12288 quads.
    if ((IndexX(i) + IndexY(i) + IndexZ(i)) % 2 == 0) Put(IndexX(i), IndexY(i), IndexZ(i), "stone");
  }
  const ChunkMesh m = Build();
  EXPECT_EQ(m.QuadCount(), 2048u * 6u);
  // Equal capacity and size mean that the buffer was reserved from an exact count, with no slack
  // from growing. At 12 bytes a quad the upload is 147456 bytes.
  EXPECT_EQ(m.quads.capacity(), m.quads.size());
  EXPECT_EQ(m.UploadBytes(), 2048u * 6u * 12u);
}

TEST_F(MeshFixture, EqualNeighbouringFacesMergeIntoOneQuad) {
  for (int z = 0; z < 16; ++z)
    for (int x = 0; x < 16; ++x)
      Put(x, 0, z, "stone");
  EXPECT_EQ(Build().QuadCount(), 6u);  // a slab: one quad per side
  mesher.mergeFaces = false;
  // Unmerged, the slab shows 256 faces on top, 256 below and 16 on each of four sides, 576 in all.
  EXPECT_EQ(Build().QuadCount(), 256u * 2 + 16u * 4);
  mesher.mergeFaces = true;
  chunk.SetTint(VoxelIndex(5, 0, 5), {255, 0, 0, 255});  // a differing face splits the top
  EXPECT_GT(Build().QuadCount(), 6u);
}

TEST_F(MeshFixture, NoFacesBetweenCellsOfOneSeeThroughType) {
  Put(1, 1, 1, "water");
  Put(2, 1, 1, "water");
  EXPECT_EQ(Build().QuadCount(), 6u);  // merged: top, bottom, 2 ends, 2 long sides
  mesher.mergeFaces = false;
  // Two cubes have 12 faces, less the two that meet between them. Glass in the second cell brings
  // those two back.
  EXPECT_EQ(Build().QuadCount(), 10u);
  Put(2, 1, 1, "glass");  // different types do show their shared faces
  EXPECT_EQ(Build().QuadCount(), 12u);
}

TEST_F(MeshFixture, SeeThroughCullingHoldsAcrossBordersAndForManyTypes) {
  mesher.mergeFaces = false;
  const char* types[] = {"water", "leaves", "glass", "ice", "frosted"};  // more than fit masks
  for (int k = 0; k < 5; ++k) {
    // Pairs start at x = 0, 3, 6, 9 and 12 with an empty cell between them, so each pair stands
    // alone and shows 10 faces.
    Put(k * 3, 1, 1, types[k]);
    Put(k * 3 + 1, 1, 1, types[k]);
  }
  EXPECT_EQ(Build().QuadCount(), 5u * 10u);

  // Clears the earlier pairs so that the single border cell can be counted by itself.
  chunk.Fill({});
  Put(15, 1, 1, "water");
  Chunk east({1, 0, 0});
  east.Set(VoxelIndex(0, 1, 1), test::TestCatalogue().MakeVoxel(Type("water")));
  // The first array slot is the +x neighbour and the rest stay null. Its water at x = 0 touches
  // ours at x = 15, which hides one of the six faces.
  EXPECT_EQ(Build({&east}).QuadCount(), 5u);  // no face towards the water next door
}

TEST_F(MeshFixture, BorderFacesAreCulledByTheNeighbourChunk) {
  chunk.Fill(test::TestCatalogue().MakeVoxel(Type("stone")));
  // One chunk stands in for all six sides: the mesher goes by the slot a neighbour is passed in,
  // so its own position does not matter here.
  const Chunk solid({1, 0, 0}, test::TestCatalogue().MakeVoxel(Type("stone")));
  std::array<const Chunk*, kFaceCount> all;
  all.fill(&solid);
  EXPECT_EQ(Build(all).QuadCount(), 0u);  // closed in on every side
  all[kPosY] = nullptr;                   // open sky above
  const ChunkMesh m = Build(all);
  ASSERT_EQ(m.QuadCount(), 1u);
  EXPECT_EQ(m.quads[0].FaceOf(), kPosY);
  // Width times height is 16 * 16, so the whole open top merged into one quad.
  EXPECT_EQ(m.quads[0].Width() * m.quads[0].Height(), 256);

  // Mixed neighbours: one open cell in each touching border shows exactly one face there.
  all[kPosY] = &solid;
  Chunk below({0, -1, 0}, solid.UniformValue()), west({-1, 0, 0}, solid.UniformValue());
  // The neighbour's layer y = 15 touches our y = 0, so this hole uncovers the bottom face of (3,
  // 0, 4). In the same way x = 15 in the west chunk uncovers the -x face of (0, 6, 7).
  below.Set(VoxelIndex(3, 15, 4), Voxel{});
  west.Set(VoxelIndex(15, 6, 7), Voxel{});
  all[kNegY] = &below;
  all[kNegX] = &west;
  const ChunkMesh holes = Build(all);
  ASSERT_EQ(holes.QuadCount(), 2u);
  for (const PackedQuad& q : holes.quads) {
    if (q.FaceOf() == kNegY) {
      EXPECT_EQ(q.Y(), 0);
      EXPECT_EQ(q.X(), 3);
      EXPECT_EQ(q.Z(), 4);
    } else {
      EXPECT_EQ(q.FaceOf(), kNegX);
      EXPECT_EQ(q.X(), 0);
      EXPECT_EQ(q.Y(), 6);
      EXPECT_EQ(q.Z(), 7);
    }
  }
}

TEST_F(MeshFixture, FacesCarryTheFrontCellsLightColourAndTile) {
  Put(3, 3, 3, "block");
  chunk.SetTint(VoxelIndex(3, 3, 3), {255, 0, 0, 255});
  // The cell above the block is air, and its light goes to the block's top face. Sun takes the
  // high four bits and torch the low four: 9 * 16 + 4 = 148.
  Voxel lit = chunk.Get(3, 4, 3);
  lit.SetSun(9);
  lit.SetTorch(4);
  chunk.Set(VoxelIndex(3, 4, 3), lit);
  const ChunkMesh m = Build();
  for (const PackedQuad& q : m.quads) {
    // The colour is the type's own times the tint: pure red keeps the red channel and brings green
    // and blue to 0.
    EXPECT_EQ(q.color, (Color32{242, 0, 0, 255}));
    EXPECT_EQ(q.tile, kUntextured);
    if (q.FaceOf() == kPosY) {
      EXPECT_EQ(q.Light(), (9 << 4) | 4);
    }
  }
}

// A tile holds the type's own colours, so a tiled face carries only the tint.
TEST_F(MeshFixture, TiledFacesTakeTheirFacesTileAndOnlyTheTint) {
  std::string error;
  auto tiled = VoxelCatalogue::Load({{"grass.json", R"({"voxels": [{"name": "grass",
      "color": "#6DAA45", "tile": {"top": 0, "side": 1, "bottom": 2}}]})"}},
                                    &error);
  ASSERT_TRUE(tiled) << error;
  // The fixture's "block" takes the grass type's palette entry.
  palette.types[Type("block")] = MeshPalette::From(*tiled).types[*tiled->IdOf("grass")];
  Put(3, 3, 3, "block");
  chunk.SetTint(VoxelIndex(3, 3, 3), {255, 0, 0, 255});
  const ChunkMesh m = Build();
  ASSERT_EQ(m.QuadCount(), 6u);
  for (const PackedQuad& q : m.quads) {
    EXPECT_EQ(q.color, (Color32{255, 0, 0, 255}));
    EXPECT_EQ(q.tile, q.FaceOf() == kPosY ? 0 : q.FaceOf() == kNegY ? 2 : 1) << q.FaceOf();
  }
}

TEST_F(MeshFixture, TranslucentQuadsFollowOpaqueOnesAndVersionsGrow) {
  Put(1, 1, 1, "glass");
  Put(5, 5, 5, "stone");
  // One mesh is kept for both builds, since the version is counted in the mesh; the Build helper
  // would start a new one each time.
  ChunkMesh m;
  mesher.Build({&chunk, {}, &palette}, m);
  EXPECT_EQ(m.version, 1u);
  EXPECT_EQ(m.OpaqueCount(), 6u);
  ASSERT_EQ(m.QuadCount(), 12u);
  // Glass was placed first and at the lower cell, yet the stone fills quads 0 to 5 and the glass 6
  // to 11. The order follows opacity, not position.
  EXPECT_EQ(m.quads[0].color.a, 255);
  EXPECT_LT(m.quads[6].color.a, 255);
  mesher.Build({&chunk, {}, &palette}, m);
  EXPECT_EQ(m.version, 2u);
}

TEST_F(MeshFixture, EmptyAndModelOnlyChunksHaveNoMesh) {
  EXPECT_EQ(Build().QuadCount(), 0u);
  Put(2, 2, 2, "torch");  // drawn by the runtime from its model, not as a cube
  EXPECT_EQ(Build().QuadCount(), 0u);
}

// Any merging must show exactly the faces a plain one-face-per-voxel mesher shows, with their
// light, tile and colour, also against random neighbours, uniform ones and none.
TEST_F(MeshFixture, ShowsTheSameFacesAsThePlainReferenceOnRandomChunks) {
  const std::vector<VoxelTypeId> many = {Type("stone"),   Type("dirt"),  Type("water"),
                                         Type("leaves"),  Type("glass"), Type("ice"),
                                         Type("frosted"), Type("block"), Type("torch")};
  // With one see-through type (leaves among solid ground) the mesher culls see-through pairs
  // as whole masks.
  const std::vector<VoxelTypeId> oneClear = {Type("stone"), Type("dirt"), Type("leaves")};
  Chunk solid{{1, 0, 0}};
  solid.Fill(test::TestCatalogue().MakeVoxel(Type("stone")));
  for (uint32_t seed = 1; seed <= 16; ++seed) {
    const std::vector<VoxelTypeId>& types = seed > 12 ? oneClear : many;
    const double fill = 0.1 + 0.08 * (seed > 12 ? seed - 8 : seed);
    testing_support::FillRandomChunk(chunk, test::TestCatalogue(), types, fill, seed);
    // Untinted chunks with faces on many rows take the mesher's other path.
    if (seed % 2 == 0) {
      for (int i = 0; i < kChunkVolume; ++i)
        chunk.SetTint(i, Color32::White());
    }
    std::vector<Chunk> around;
    around.reserve(kFaceCount);
    std::array<const Chunk*, kFaceCount> neighbours{};
    for (int f = 0; f < kFaceCount; ++f) {
      around.emplace_back(ChunkPos{f, 0, 0});
      testing_support::FillRandomChunk(around.back(), test::TestCatalogue(), types, 1 - fill,
                                       seed * 7 + f);
      // Some sides border nothing, one a uniform solid chunk.
      neighbours[f] = (seed + f) % 4 == 0 ? nullptr : (seed + f) % 4 == 1 ? &solid : &around[f];
    }
    const MeshInput in{&chunk, neighbours, &palette};
    const std::vector<testing_support::UnitFace> expected = testing_support::ReferenceFaces(in);
    for (bool merge : {true, false}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << (merge ? ", merged" : ", unmerged"));
      mesher.mergeFaces = merge;
      ChunkMesh mesh;
      mesher.Build(in, mesh);
      EXPECT_EQ(testing_support::FacesOf(mesh), expected);
      if (merge) {
        EXPECT_LT(mesh.QuadCount(), expected.size()) << "runs of equal faces merge";
      }
    }
  }
  // A uniform chunk that shows faces: water, and stone with one side open.
  Chunk random{{2, 0, 0}};
  testing_support::FillRandomChunk(random, test::TestCatalogue(), many, 0.5, 99);
  for (const char* fill : {"water", "stone"}) {
    chunk.Fill(test::TestCatalogue().MakeVoxel(Type(fill)));
    std::array<const Chunk*, kFaceCount> neighbours;
    neighbours.fill(&solid);
    neighbours[kPosY] = nullptr;
    neighbours[kNegX] = &random;
    const MeshInput in{&chunk, neighbours, &palette};
    ChunkMesh mesh;
    mesher.Build(in, mesh);
    EXPECT_EQ(testing_support::FacesOf(mesh), testing_support::ReferenceFaces(in)) << fill;
  }
}

}  // namespace
}  // namespace voxel
