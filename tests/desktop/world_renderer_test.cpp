// The world renderer on a real OpenGL context (offscreen): what it draws, and when it uploads.
#include "app/desktop/world_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "alloc_counter.h"
#include "desktop_test_support.h"
#include "platform/voxel/chunk_streamer.h"
#include "platform/voxel/perlin_terrain.h"
#include "platform/voxel/world.h"

namespace {

using desktop::FirstPersonCamera;
using desktop::WorldRenderSettings;
using desktop_test::Distance;
using desktop_test::Mean;
using desktop_test::Rgb;

constexpr int kWidth = 480, kHeight = 270;

class WorldRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = desktop_test::OffscreenWindow(kWidth, kHeight);
    ASSERT_TRUE(window_);
    std::string error;
    const desktop_test::ContentUi& content = desktop_test::LoadContentUi();
    ASSERT_TRUE(content.tiles) << content.error;
    ASSERT_TRUE(renderer_.Init(*content.tiles, desktop::GlslDialect::Core330, error)) << error;
  }
  const desktop::Pixels& Draw(const desktop::WorldMeshSource& source) {
    renderer_.Draw(source, camera_, settings_, kWidth, kHeight);
    desktop::ReadFramebuffer(kWidth, kHeight, pixels_);
    return pixels_;
  }
  Rgb Sky() const { return {settings_.sky.r * 255, settings_.sky.g * 255, settings_.sky.b * 255}; }

  std::unique_ptr<desktop::Window> window_;
  desktop::WorldRenderer renderer_;
  FirstPersonCamera camera_;
  WorldRenderSettings settings_;
  desktop::Pixels pixels_;
};

using Squares = desktop_test::SquareMeshes;

TEST_F(WorldRendererTest, FacesAreLitBySunAndTorchAndFadeIntoTheSkyWithDistance) {
  struct Case {
    const char* what;
    uint8_t light;    // sun << 4 | torch
    float daylight;   // the setting
    double distance;  // from the eye to the square
    bool bright, warm, foggy;
  } cases[] = {
      {"full sun", 0xF0, 1, 20, true, false, false},
      {"no light", 0x00, 1, 20, false, false, false},
      {"torch only", 0x0E, 1, 20, true, true, false},
      {"sun at night", 0xF0, 0, 20, false, false, false},
      {"at the view distance", 0xF0, 1, 95, true, false, true},
  };
  Squares world;
  for (const Case& c : cases) {
    world.Put({0, 0, 0}, c.light);
    settings_.daylight = c.daylight;
    settings_.viewDistance = 96;
    camera_.position = {8.5, 8.5, 16 + c.distance};  // looking along -z at a cell's middle
    const desktop::Pixels& p = Draw(world);
    Rgb centre = Mean(p, kWidth / 2 - 3, kHeight / 2 - 3, 6, 6);
    double luminance = (centre.r + centre.g + centre.b) / 3;
    EXPECT_EQ(luminance > 60, c.bright) << c.what << " " << luminance;
    EXPECT_EQ(centre.r > centre.b * 1.3 + 10, c.warm) << c.what;
    EXPECT_EQ(Distance(centre, Sky()) < 12, c.foggy) << c.what;
    EXPECT_LT(Distance(Mean(p, 0, 0, 8, 8), Sky()), 2) << "the corner shows the sky";
  }
}

// Seen up close, a tiled face shows the tile's texels in the tile's own colours times the tint;
// a face without a tile is one flat colour.
TEST_F(WorldRendererTest, TiledFacesRepeatTheirTileTimesTheTint) {
  const desktop::TileSet& tiles = *desktop_test::LoadContentUi().tiles;
  constexpr uint16_t kBrick = 10;
  Squares world;
  camera_.position = {8.0, 8.0, 16 + 4.0};  // the face fills the view
  struct Case {
    uint16_t tile;
    voxel::Color32 tint;
  } cases[] = {{kBrick, {255, 255, 255, 255}},
               {kBrick, {255, 0, 0, 255}},
               {voxel::kUntextured, {200, 200, 200, 255}}};
  for (const Case& c : cases) {
    world.Put({0, 0, 0}, 0xF0, c.tint, c.tile);
    const desktop::Pixels& p = Draw(world);
    // Within a patch of the face the bricks and their mortar alternate.
    double lo = 1e9, hi = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        Rgb s = Mean(p, kWidth / 2 + x, kHeight / 2 + y, 1, 1);
        lo = std::min(lo, s.r + s.g + s.b);
        hi = std::max(hi, s.r + s.g + s.b);
        if (c.tint.g == 0) {
          EXPECT_LT(s.g + s.b, 2) << "the red tint leaves only red";
        }
      }
    if (c.tile == voxel::kUntextured) {
      EXPECT_LT(hi - lo, 3) << "no tile, no texture";
    } else {
      EXPECT_GT(hi - lo, c.tint.g == 0 ? 15 : 60) << "bricks and mortar";
    }
  }
  // The brick tile's mortar is light, its bricks red: the texels come from the tile set.
  const uint8_t* mortar = tiles.Pixel(kBrick, 0, 3);
  const uint8_t* brick = tiles.Pixel(kBrick, 1, 1);
  EXPECT_GT(mortar[1], brick[1] + 60);
}

TEST_F(WorldRendererTest, ChunksBeyondTheViewDistanceOrBehindTheCameraAreNotDrawn) {
  Squares world;
  world.Put({0, 0, 0}, 0xF0);   // ahead, near
  world.Put({0, 0, -8}, 0xF0);  // ahead, 128 voxels further
  world.Put({0, 0, 4}, 0xF0);   // behind the eye
  camera_.position = {8, 8, 40};
  settings_.viewDistance = 64;
  Draw(world);
  EXPECT_EQ(renderer_.DrawnChunks(), 1u);
  settings_.viewDistance = 200;
  Draw(world);
  EXPECT_EQ(renderer_.DrawnChunks(), 2u);
  camera_.yawDegrees = 180;  // turn round: only the one behind is in view
  Draw(world);
  EXPECT_EQ(renderer_.DrawnChunks(), 1u);
}

// Drawn again only where something moved (the caller limits the drawing to that area), the
// chunks that cannot show there are left out.
TEST_F(WorldRendererTest, AnAreaOfTheFrameDrawsOnlyTheChunksThatMayShowThere) {
  Squares world;
  world.Put({-1, 0, 0}, 0xF0);  // ahead, on the left
  world.Put({1, 0, 0}, 0xF0);   // ahead, on the right
  camera_.position = {8, 8, 40};
  renderer_.Prepare(world, camera_, settings_, kWidth, kHeight);
  ASSERT_EQ(renderer_.DrawnChunks(), 2u);
  struct Case {
    const char* what;
    desktop::PixelRect area;
    bool left, right;
  } cases[] = {
      {"the left half", {0, 0, kWidth / 2 - 20, kHeight}, true, false},
      {"the right half", {kWidth / 2 + 20, 0, kWidth, kHeight}, false, true},
      {"the middle", {kWidth / 2 - 20, 0, kWidth / 2 + 20, kHeight}, false, false},
  };
  for (const Case& c : cases) {
    renderer_.DrawOpaque(&c.area);  // not limited by the scissor here, so all of it shows
    desktop::ReadFramebuffer(kWidth, kHeight, pixels_);
    auto drawn = [&](int x) { return Distance(Mean(pixels_, x, kHeight / 2, 4, 4), Sky()) > 20; };
    EXPECT_EQ(drawn(100), c.left) << c.what;
    EXPECT_EQ(drawn(380), c.right) << c.what;
  }
}

// From its ring on, a far block's mesh is drawn in place of the chunks it stands for, twice as
// wide as theirs at level 1; nearer, or while it is not built, the chunk's own mesh is drawn.
TEST_F(WorldRendererTest, AFarBlockStandsInForItsChunksBeyondItsRing) {
  Squares world;
  world.Put({0, 0, -8}, 0xF0);  // its square at z = -112, 16 wide
  const voxel::ChunkPos block = voxel::FarBlockOf({0, 0, -8}, 1);
  ASSERT_EQ(block, (voxel::ChunkPos{0, 0, -4}));  // chunks z -8 and -7: its square at z = -96
  settings_.viewDistance = 400;
  // Pixels of the row through the middle that are not sky.
  auto width = [&] {
    const desktop::Pixels& p = Draw(world);
    int n = 0;
    for (int x = 0; x < kWidth; ++x)
      n += Distance(Mean(p, x, kHeight / 2, 1, 1), Sky()) > 30;
    return n;
  };
  struct Case {
    const char* what;
    double eyeZ;
    bool farBuilt;
    bool far;  // the block's square is the one drawn
  } cases[] = {
      {"near: the chunk's own", -112 + 40, true, false},
      {"beyond the ring", -96 + 100, true, true},
      {"beyond the ring, not built yet", -96 + 100, false, false},
  };
  for (const Case& c : cases) {
    if (c.farBuilt) {
      world.PutFar(1, block, 0xF0);
    } else {
      world.RemoveFar(1, block);
    }
    camera_.position = {8, 8, c.eyeZ};
    const int shown = width();
    EXPECT_EQ(renderer_.DrawnChunks(), 1u) << c.what;
    // Across: 16 cells seen from 116 away, or 32 wide from 100 away.
    const double cells = c.far ? 32.0 / 100 : 16.0 / (c.eyeZ + 112);
    const double expected = cells / (2 * std::tan(35 * M_PI / 180) * kWidth / kHeight) * kWidth;
    EXPECT_NEAR(shown, expected, 3) << c.what;
  }
}

TEST_F(WorldRendererTest, UploadsAMeshWhenItsVersionChangesAndReleasesChunksThatWent) {
  Squares world;
  world.Put({0, 0, 0}, 0xF0);
  world.Put({1, 0, 0}, 0xF0);
  camera_.position = {16, 8, 60};
  Draw(world);
  EXPECT_EQ(renderer_.Uploads(), 2u);
  EXPECT_EQ(renderer_.UploadedChunks(), 2u);
  Draw(world);
  Draw(world);
  EXPECT_EQ(renderer_.Uploads(), 2u) << "unchanged meshes were uploaded again";
  world.Put({1, 0, 0}, 0x0E);  // rebuilt: a new version
  Rgb before = Mean(pixels_, kWidth / 2 + 20, kHeight / 2, 6, 6);
  Rgb after = Mean(Draw(world), kWidth / 2 + 20, kHeight / 2, 6, 6);
  EXPECT_EQ(renderer_.Uploads(), 3u);
  EXPECT_GT(Distance(before, after), 20) << "the new mesh is not what is drawn";
  world.Remove({0, 0, 0});
  Draw(world);
  EXPECT_EQ(renderer_.UploadedChunks(), 1u);
}

// A burst of new or rebuilt meshes spreads over frames within the byte budget, nearest first;
// a rebuilt chunk that waits goes on showing its last upload.
TEST_F(WorldRendererTest, UploadsWithinTheBudgetNearestFirstAndWaitingChunksKeepTheirLastMesh) {
  Squares world;
  for (int x = 0; x < 4; ++x)
    world.Put({x, 0, 0}, 0xF0);
  camera_.position = {20, 8, 120};  // the middle of the view falls on chunk 1, the nearest
  settings_.viewDistance = 200;
  settings_.uploadBudgetBytes = 1;  // only a frame's first upload
  auto middle = [&] { return Mean(pixels_, kWidth / 2 - 2, kHeight / 2 - 2, 4, 4); };
  Draw(world);
  EXPECT_GT(Distance(middle(), Sky()), 30) << "the first upload was not the nearest chunk";
  for (size_t frame = 1; frame <= 4; ++frame) {
    if (frame > 1) Draw(world);
    EXPECT_EQ(renderer_.Uploads(), frame);
    EXPECT_EQ(renderer_.UploadsWaiting(), 4 - frame);
    EXPECT_EQ(renderer_.DrawnChunks(), frame) << "only uploaded chunks are drawn";
  }
  const Rgb sunlit = middle();

  world.Put({1, 0, 0}, 0x0E);  // rebuilt under torch light, waiting behind a nearer new chunk
  world.Put({0, 0, 1}, 0xF0);
  Draw(world);
  EXPECT_EQ(renderer_.UploadsWaiting(), 1u);
  EXPECT_EQ(renderer_.DrawnChunks(), 5u) << "the rebuilt chunk vanished while it waited";
  EXPECT_LT(Distance(middle(), sunlit), 3) << "a waiting chunk shows its last upload";
  settings_.uploadBudgetBytes = SIZE_MAX;
  Draw(world);
  EXPECT_EQ(renderer_.UploadsWaiting(), 0u);
  EXPECT_EQ(renderer_.Uploads(), 6u);
  EXPECT_GT(Distance(middle(), sunlit), 20) << "the rebuilt mesh is not drawn once uploaded";
}

// A load or an unload makes a chunk anew; its mesh may then sit where the old one did with the
// same version, and only the owner tells them apart.
TEST_F(WorldRendererTest, AChunkMadeAgainIsUploadedAgainWhereItsMeshLooksTheSame) {
  Squares world;
  world.Put({0, 0, 0}, 0xF0);
  engine::Tracked first, second;
  world.SetOwner({0, 0, 0}, &first);
  camera_.position = {16, 8, 60};
  Draw(world);
  Draw(world);
  EXPECT_EQ(renderer_.Uploads(), 1u);
  world.SetOwner({0, 0, 0}, &second);
  Draw(world);
  EXPECT_EQ(renderer_.Uploads(), 2u) << "the old chunk's upload was kept for the new one";
  Draw(world);
  EXPECT_EQ(renderer_.Uploads(), 2u);
}

// A generated terrain around the origin, streamed in completely, and the eye above it.
struct Terrain {
  std::optional<voxel::VoxelCatalogue> catalogue;
  std::unique_ptr<voxel::World> world;
  engine::Vec3d eye;

  Terrain() {
    std::string error;
    catalogue =
        voxel::VoxelCatalogue::LoadFolder(std::string(QUARRIMO_CONTENT_DIR) + "/voxels", &error);
    auto types = catalogue ? voxel::TerrainTypes::From(*catalogue, &error) : std::nullopt;
    if (!types) {
      ADD_FAILURE() << error;
      return;
    }
    auto terrain = std::make_unique<voxel::PerlinTerrain>(*types);
    eye = {0.5, terrain->SurfaceHeight(7, 0, 0) + 6.0, 0.5};
    world = std::make_unique<voxel::World>(*catalogue, std::move(terrain), 7);
    voxel::ChunkStreamer streamer(*world, 4);
    for (int i = 0; i < 200 && !streamer.Update(eye, {50, 4096, 64}).complete; ++i) {
    }
  }
};

TEST_F(WorldRendererTest, DrawsGeneratedTerrainUnderTheSky) {
  Terrain terrain;
  ASSERT_TRUE(terrain.world);
  desktop::VoxelWorldMeshes source(*terrain.world);
  camera_.position = terrain.eye;
  camera_.pitchDegrees = -12;
  settings_.viewDistance = 64;
  const desktop::Pixels& p = Draw(source);
  desktop_test::KeepForViewing(p, "world_terrain");
  EXPECT_GT(renderer_.DrawnChunks(), 20u);
  EXPECT_LT(Distance(Mean(p, 0, 0, kWidth, 10), Sky()), 3) << "the top rows are sky";
  Rgb ground = Mean(p, 0, kHeight - 30, kWidth, 30);
  EXPECT_GT(Distance(ground, Sky()), 40) << "the bottom rows are terrain";
  EXPECT_GE(desktop_test::DistinctColours(p, 0, kHeight / 2, kWidth, kHeight / 2), 6)
      << "the terrain is shaded, not flat";
}

TEST_F(WorldRendererTest, AnIdleFrameAllocatesNothing) {
  Terrain terrain;
  ASSERT_TRUE(terrain.world);
  desktop::VoxelWorldMeshes source(*terrain.world);
  camera_.position = terrain.eye;
  renderer_.Draw(source, camera_, settings_, kWidth, kHeight);
  renderer_.Draw(source, camera_, settings_, kWidth, kHeight);
  size_t uploads = renderer_.Uploads();
  desktop_test::AllocationCounter counter;
  renderer_.Draw(source, camera_, settings_, kWidth, kHeight);
  EXPECT_EQ(counter.Count(), 0u);
  EXPECT_EQ(renderer_.Uploads(), uploads);
  EXPECT_GT(renderer_.DrawnChunks(), 0u);
}

// Whole directions facing away are not drawn: from outside a chunk one of each pair shows, from
// within its span on an axis both do.
TEST(FacesTowards, LeavesOutTheDirectionsWhosePlanesAreAllBehindTheEye) {
  using namespace voxel;
  struct Case {
    engine::Vec3 eye;
    uint32_t shown;
  } cases[] = {
      {{-5, -5, -5}, 1u << kNegX | 1u << kNegY | 1u << kNegZ},
      {{30, 30, 30}, 1u << kPosX | 1u << kPosY | 1u << kPosZ},
      {{8, 30, -2}, 1u << kPosX | 1u << kNegX | 1u << kPosY | 1u << kNegZ},
      {{8, 8, 8}, 0x3Fu},
      {{1, 15, 0.5f}, 1u << kNegX | 1u << kPosY | 1u << kNegZ},  // on the outermost planes
  };
  for (const Case& c : cases)
    EXPECT_EQ(desktop::FacesTowards(c.eye), c.shown) << c.eye.x << " " << c.eye.y << " " << c.eye.z;
}

}  // namespace
