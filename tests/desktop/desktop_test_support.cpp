/*
 * Loads content, opens windows and game sessions, and measures pixels so that tests can compare
 * rendered frames. Loading and opening report failure by a null or empty result, which callers
 * check before going on. The measures take a rect in image pixels, cut it to the image and compare
 * colours by their largest channel difference. The hand-made meshes stand in for a built world:
 * each put rewrites a stored mesh and raises its version, and a visit hands them out with their
 * owners.
 */
#include "desktop_test_support.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "app/cli_options.h"

namespace desktop_test {

const ContentUi& LoadContentUi() {
  static const ContentUi ui = [] {
    // These statics own what the result's raw pointers refer to, so they must last as long as `ui`
    // is used; plain locals would leave the pointers dangling once the lambda returns.
    static std::optional<desktop::SpriteAtlas> atlas;
    static std::optional<desktop::Font> font;
    static std::optional<desktop::TileSet> tiles;
    ContentUi loaded;
    // Each load runs only if the one before it worked, so `error` keeps the reason for the first
    // failure. A font failure leaves the atlas set, but font and tiles null.
    atlas = desktop::SpriteAtlas::Load(std::string(QUARRIMO_CONTENT_DIR) + "/atlas", loaded.error);
    if (atlas) {
      font = desktop::Font::Load(std::string(QUARRIMO_CONTENT_DIR) + "/fonts/DejaVuSans.ttf",
                                 loaded.error);
    }
    if (font)
      tiles = desktop::TileSet::Load(std::string(QUARRIMO_CONTENT_DIR) + "/tiles", loaded.error);
    loaded.atlas = atlas ? &*atlas : nullptr;
    loaded.tiles = tiles ? &*tiles : nullptr;
    loaded.font = font ? &*font : nullptr;
    return loaded;
  }();
  return ui;
}

std::unique_ptr<desktop::Window> OffscreenWindow(int width, int height) {
  desktop::WindowOptions options;
  options.width = width;
  options.height = height;
  options.offscreen = true;
  options.resizable = false;
  std::string error;
  auto window = desktop::Window::Open(options, error);
  EXPECT_TRUE(window) << error;
  return window;
}

std::unique_ptr<GameSession> ShippedGame(const std::string& dataDir, const std::string& clock) {
  CliOptions options;
  options.headless = true;
  options.dataDir = dataDir;
  options.contentDir = QUARRIMO_CONTENT_DIR;
  options.clock = clock;
  int exitCode = 0;
  std::unique_ptr<GameSession> session = GameSession::Open(options, exitCode);
  EXPECT_TRUE(session) << "the game did not start: exit code " << exitCode;
  return session;
}

desktop::Pixels ReadPng(const std::string& path) {
  desktop::Pixels p;
  int channels = 0;
  // The 4 asks for RGBA whatever the file holds; `channels` receives the file's own count and is
  // not used.
  unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 4);
  if (!data) {
    p.width = p.height = 0;
    return p;
  }
  // The cast comes before the multiplication so that the byte count is worked out in size_t, not
  // int.
  p.rgba.assign(data, data + size_t(p.width) * p.height * 4);
  stbi_image_free(data);
  return p;
}

void KeepForViewing(const desktop::Pixels& pixels, const std::string& name) {
  const char* dir = std::getenv("QUARRIMO_TEST_SHOTS");
  // Unset and empty both mean that nothing is saved. A failed write is ignored too, as the picture
  // plays no part in a test's result.
  if (!dir || !*dir) return;
  std::string error;
  desktop::WritePng(std::string(dir) + "/" + name + ".png", pixels, error);
}

Rgb Mean(const desktop::Pixels& p, int x, int y, int w, int h) {
  // Both ends are clamped, so x = -5 with w = 10 averages columns 0 to 4. A rect wholly outside
  // has no pixels and gives black.
  int x0 = std::clamp(x, 0, p.width), x1 = std::clamp(x + w, 0, p.width);
  int y0 = std::clamp(y, 0, p.height), y1 = std::clamp(y + h, 0, p.height);
  Rgb sum;
  double n = 0;
  for (int yy = y0; yy < y1; ++yy)
    for (int xx = x0; xx < x1; ++xx) {
      const uint8_t* c = p.At(xx, yy);
      sum.r += c[0];
      sum.g += c[1];
      sum.b += c[2];
      ++n;
    }
  if (n == 0) return sum;
  return {sum.r / n, sum.g / n, sum.b / n};
}

double Distance(Rgb a, Rgb b) {
  return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

int DistinctColours(const desktop::Pixels& p, int x, int y, int w, int h, int tolerance) {
  // Only the first colour of each group is kept, so the count depends on scan order: greys 0, 20,
  // 40 at tolerance 24 give 2, but 20, 0, 40 give 1.
  std::vector<Rgb> seen;
  for (int yy = std::max(y, 0); yy < std::min(y + h, p.height); ++yy)
    for (int xx = std::max(x, 0); xx < std::min(x + w, p.width); ++xx) {
      const uint8_t* c = p.At(xx, yy);
      Rgb now{double(c[0]), double(c[1]), double(c[2])};
      bool known = std::any_of(seen.begin(), seen.end(),
                               [&](const Rgb& s) { return Distance(s, now) <= tolerance; });
      if (!known) seen.push_back(now);
    }
  return static_cast<int>(seen.size());
}

void SquareMeshes::Put(voxel::ChunkPos pos, uint8_t light, voxel::Color32 colour, uint16_t tile) {
  // An existing entry is reused, so its version goes on counting; after Remove the chunk starts
  // from a fresh mesh.
  Square(meshes_[{pos.x, pos.y, pos.z}], light, colour, tile);
}

void SquareMeshes::PutFar(int level, voxel::ChunkPos block, uint8_t light) {
  Square(far_[{level, block.x, block.y, block.z}], light, {200, 200, 200, 255}, voxel::kUntextured);
}

void SquareMeshes::Square(voxel::ChunkMesh& m, uint8_t light, voxel::Color32 colour,
                          uint16_t tile) {
  // The +z faces of the cells at z = 15: one 16 by 16 quad in the chunk's far plane.
  m.quads.Resize(1);
  // Position, size, face and light share one word: the face starts at bit 20 and the light fills
  // the top byte, so 0xF0 becomes 0xF0000000.
  m.quads[0] = {
      15u << 8 | 15u << 12 | 15u << 16 | uint32_t{voxel::kPosZ} << 20 | uint32_t{light} << 24,
      colour, tile, 0};
  m.faceStart.fill(0);
  // Face ranges run from one start to the next. Setting the starts after +z to 1 gives that face
  // quad 0 and leaves the later ranges empty. With alpha below 255 the starts stay 0, so no face
  // range holds the quad.
  if (colour.a == 255) {
    for (int k = voxel::RangeOf(voxel::kPosZ) + 1; k <= voxel::kFaceCount; ++k)
      m.faceStart[k] = 1;
  }
  ++m.version;
}

void SquareMeshes::ForEachMesh(const Visit& visit) const {
  for (const auto& [key, mesh] : meshes_) {
    // Owners are kept apart from the meshes, so one may be set before its chunk is put and stays
    // after the chunk is removed.
    auto owner = owners_.find(key);
    visit({{std::get<0>(key), std::get<1>(key), std::get<2>(key)},
           &mesh,
           owner == owners_.end() ? nullptr : owner->second});
  }
  for (const auto& [key, mesh] : far_) {
    visit(
        {{std::get<1>(key), std::get<2>(key), std::get<3>(key)}, &mesh, nullptr, std::get<0>(key)});
  }
}

}  // namespace desktop_test
