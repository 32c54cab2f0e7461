// Frame rendering at 1280x720 on whatever OpenGL the machine has, offscreen: the world from a
// generated terrain at the default view distance, and a popup's UI (mask, panel, text) over
// it. Each iteration ends with a finish, so the time is the whole frame's drawing. To see what
// a two-core machine without a GPU sees, run it as
//   taskset -c 0,1 env LP_NUM_THREADS=2 SDL_VIDEODRIVER=offscreen build-bench/bench/render_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/desktop/font.h"
#include "app/desktop/sprite_atlas.h"
#include "app/desktop/ui_drawer.h"
#include "app/desktop/ui_painter.h"
#include "app/desktop/window.h"
#include "app/desktop/world_renderer.h"
#include "platform/voxel/chunk_streamer.h"
#include "platform/voxel/perlin_terrain.h"
#include "platform/voxel/world.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct Scene {
  std::unique_ptr<desktop::Window> window;
  std::optional<desktop::SpriteAtlas> atlas;
  std::optional<desktop::Font> font;
  std::optional<desktop::TileSet> tiles;
  std::optional<voxel::VoxelCatalogue> catalogue;
  std::unique_ptr<voxel::World> world;
  desktop::WorldRenderer renderer;
  desktop::UiDrawer drawer;
  desktop::FirstPersonCamera camera;
  desktop::WorldRenderSettings settings;
  desktop::UiMesh popup;
  std::string error;

  Scene() {
    desktop::WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.offscreen = true;
    options.vsync = false;
    window = desktop::Window::Open(options, error);
    if (!window) return;
    const std::string content = QUARRIMO_CONTENT_DIR;
    atlas = desktop::SpriteAtlas::Load(content + "/atlas", error);
    font = atlas ? desktop::Font::Load(content + "/fonts/DejaVuSans.ttf", error) : std::nullopt;
    tiles = desktop::TileSet::Load(content + "/tiles", error);
    catalogue = voxel::VoxelCatalogue::LoadFolder(content + "/voxels", &error);
    auto types = catalogue ? voxel::TerrainTypes::From(*catalogue, &error) : std::nullopt;
    if (!font || !tiles || !types || !renderer.Init(*tiles, desktop::GlslDialect::Core330, error) ||
        !drawer.Init(*atlas, *font, desktop::GlslDialect::Core330, error)) {
      window.reset();
      return;
    }
    auto terrain = std::make_unique<voxel::PerlinTerrain>(*types);
    camera.position = {8.5, terrain->SurfaceHeight(7, 8, 8) + 1.7, 8.5};
    camera.pitchDegrees = -10;
    world = std::make_unique<voxel::World>(*catalogue, std::move(terrain), 7);
    voxel::ChunkStreamer streamer(*world, static_cast<int>(settings.viewDistance / 16) + 1);
    for (int i = 0; i < 1000 && !streamer.Update(camera.position, {100, 4096, 64}).complete; ++i) {
    }
    PaintPopup();
  }

  // What the daily reward popup puts over the world: the mask, the panel, a title, seven
  // cells with a line each.
  void PaintPopup() {
    desktop::UiPainter painter(*atlas, *font);
    painter.Begin(popup, 1);
    painter.Sprite(atlas->Find("mask"), 0, 0, kWidth, kHeight, {11, 19, 32, 184});
    painter.Sprite(atlas->Find("panel"), 200, 80, 1080, 640, {50, 60, 90, 255});
    desktop::TextStyle title;
    title.pixelSize = 56;
    painter.Text("Daily Reward", title, {200, 100, 880, 80}, {250, 210, 90, 255});
    desktop::TextStyle line;
    line.pixelSize = 22;
    for (int day = 0; day < 7; ++day) {
      const float x = 260 + day * 110.0f;
      painter.Sprite(atlas->Find("round"), x, 200, x + 100, 350, {70, 80, 110, 255});
      painter.Text("Day " + std::to_string(day + 1), line, {x, 210, 100, 30}, {255, 255, 255, 255});
      painter.Text("100<sprite=0>", line, {x, 280, 100, 30}, {255, 255, 255, 255});
    }
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void DrawWorld(Scene& s) {
  s.renderer.Draw(desktop::VoxelWorldMeshes(*s.world), s.camera, s.settings, kWidth, kHeight);
}

void BM_WorldFrame(benchmark::State& state) {
  Scene& s = TheScene();
  if (!s.window) return state.SkipWithError(s.error.c_str());
  DrawWorld(s);  // the uploads
  for (auto _ : state) {
    DrawWorld(s);
    gl::Finish();
  }
  state.counters["chunks drawn"] = double(s.renderer.DrawnChunks());
}
BENCHMARK(BM_WorldFrame)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_WorldWithPopupFrame(benchmark::State& state) {
  Scene& s = TheScene();
  if (!s.window) return state.SkipWithError(s.error.c_str());
  DrawWorld(s);
  for (auto _ : state) {
    DrawWorld(s);
    s.drawer.Draw(s.popup, kWidth, kHeight);
    gl::Finish();
  }
  state.counters["ui quads"] = double(s.popup.QuadCount());
}
BENCHMARK(BM_WorldWithPopupFrame)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
