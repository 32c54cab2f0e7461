// Shows the voxel world through the desktop front end before the world scene carries it: a
// generated terrain under the world scene's UI, seen from a first-person camera (WASD, Q/E,
// Shift, right mouse to look). With --frames it plays that many frames turning slowly, prints
// the frame figures as one JSON line and can save the last frame.
//   world_preview [--frames N] [--size WxH] [--view VOXELS] [--seed N] [--screenshot FILE]
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "app/desktop/frontend.h"
#include "app/desktop/window_size.h"
#include "app/frame_loop.h"
#include "app/register_types.h"
#include "frame/scene_id.h"
#include "platform/engine/runtime.h"
#include "platform/voxel/chunk_streamer.h"
#include "platform/voxel/perlin_terrain.h"
#include "platform/voxel/world.h"
#include "platform/voxel/world_services.h"
#include "world/world_hooks.h"

int main(int argc, char** argv) {
  int frames = 0, width = 1280, height = 720;
  float view = 96;
  uint64_t seed = 7;
  std::string screenshot;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--frames") {
      frames = std::atoi(value.c_str());
    } else if (flag == "--size") {
      if (!desktop::ParseWindowSize(value, width, height)) return 2;
    } else if (flag == "--view") {
      view = static_cast<float>(std::atof(value.c_str()));
    } else if (flag == "--seed") {
      seed = std::strtoull(value.c_str(), nullptr, 10);
    } else if (flag == "--screenshot") {
      screenshot = value;
    } else {
      std::cerr << "world_preview: unknown option " << flag << "\n";
      return 2;
    }
  }

  std::string error;
  auto catalogue =
      voxel::VoxelCatalogue::LoadFolder(std::string(QUARRIMO_CONTENT_DIR) + "/voxels", &error);
  auto types = catalogue ? voxel::TerrainTypes::From(*catalogue, &error) : std::nullopt;
  if (!types) {
    std::cerr << "world_preview: " << error << "\n";
    return 1;
  }
  auto terrain = std::make_unique<voxel::PerlinTerrain>(*types);
  const int ground = terrain->SurfaceHeight(seed, 0, 0);
  voxel::World world(*catalogue, std::move(terrain), seed);
  voxel::ChunkStreamer streamer(world, static_cast<int>(view / voxel::kChunkSize) + 1);

  RegisterAllTypes();
  engine::RuntimeOptions runtimeOptions;
  runtimeOptions.contentRoot = QUARRIMO_CONTENT_DIR;
  voxel::WorldServices worldServices;
  InstallWorldHooks(worldServices.hooks);
  engine::Runtime rt(runtimeOptions);
  rt.SetService(&worldServices);
  if (!rt.LoadScene(SceneName(SCENE::WORLD1))) {
    std::cerr << "world_preview: " << rt.LastSceneError() << "\n";
    return 1;
  }
  desktop::FrontendOptions options;
  options.window.width = width;
  options.window.height = height;
  options.window.offscreen = frames > 0 && !desktop::DisplayAvailable();
  options.contentRoot = QUARRIMO_CONTENT_DIR;
  options.screenshotsDir = ".";
  auto frontend = desktop::Frontend::Open(options, error);
  if (!frontend) {
    std::cerr << "world_preview: " << error << "\n";
    return 1;
  }
  desktop::FirstPersonCamera camera;
  camera.position = {0.5, ground + 8.0, 0.5};
  camera.pitchDegrees = -10;
  desktop::VoxelWorldMeshes meshes(world);
  frontend->ShowWorld(&meshes, &camera);
  frontend->WorldSettings().viewDistance = view;

  // Generate and mesh what is in view before the first frame is timed.
  voxel::StreamBudget everything{1e9, 1 << 20, 1 << 20};
  while (!streamer.Update(camera.position, everything).complete) {
  }
  FrameLoop loop(rt, frontend.get());
  if (frames <= 0) return RunToEnd(loop, frontend.get());
  for (int i = 0; i < frames; ++i) {
    camera.Turn(1.5f, 0);
    streamer.Update(camera.position);
    if (!loop.Frame(1.0 / 60, true)) break;
  }
  std::cout << frontend->Stats().ToJson() << "\n";
  if (!screenshot.empty() && !frontend->Screenshot(rt, screenshot, error)) {
    std::cerr << "world_preview: " << error << "\n";
    return 1;
  }
  return 0;
}
