// A grenade's explosion in the running world: area damage of radius 5 with its removals, the
// light and the meshes of the chunks it touches, the sound and the burst. Target: at most 5 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "bench_support.h"
#include "platform/engine/blueprint.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/voxel/voxel_types.h"
#include "platform/voxel/voxel_world.h"
#include "sample/grenade_exploder.h"
#include "sample/sample_types.h"

namespace {

constexpr int kGround = 50;       // the first air cell of the flat ground
constexpr double kSpacing = 32;   // between blasts, so each lands on untouched ground
constexpr int kIterations = 200;  // each blast leaves its chunks modified, so they stay

// The shipped voxels on flat ground, ready to play, with no game hooks installed.
struct BenchWorld {
  BenchWorld() {
    engine::Log::SetEcho(false);
    voxel::RegisterVoxelTypes();
    RegisterSampleTypes();
    rt.SetService(&services);
    nlohmann::json scene = {{"scene", "Bench"},
                            {"roots",
                             {{{"name", "World"},
                               {"components",
                                {{{"type", "VoxelWorld"},
                                  {"terrain", "flat"},
                                  {"flatHeight", kGround},
                                  {"viewDistance", 2},
                                  {"startRadius", 1},
                                  {"loadSaveAtStart", false}}}}}}}};
    std::string error;
    blueprint = engine::Blueprint::Compile("bench", scene, error);
    if (!blueprint) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    rt.LoadSceneNow(*blueprint);
    for (int i = 0; i < 600 && !World().IsReady(); ++i)
      rt.Step(1.0 / 60);
  }
  voxel::VoxelWorld& World() { return *voxel::VoxelWorld::Current(); }

  // Generates and meshes the chunks around a spot, as the streamer has them near the player.
  void Prepare(engine::Vec3d spot) {
    voxel::World& w = World().world();
    const voxel::ChunkPos c = voxel::ChunkOf(*voxel::VoxelAtWorld(spot));
    for (int dy = -1; dy <= 1; ++dy)
      for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx)
          w.GetChunk(c + voxel::ChunkPos{dx, dy, dz});
    for (int dy = -1; dy <= 1; ++dy)
      for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx)
          w.Remesh(c + voxel::ChunkPos{dx, dy, dz});
  }

  sample::GrenadeExploder* Grenade(engine::Vec3d at) {
    engine::Object* o = rt.CreateObject("Grenade");
    o->transform.localPosition = World().ToScene(at);
    auto* g = o->Add<sample::GrenadeExploder>();
    g->explosionSound = "explosion";
    return g;
  }

  // The mesh versions of the chunks around a spot, added up: how many rebuilds happened.
  uint64_t MeshVersions(engine::Vec3d spot) {
    const voxel::ChunkPos c = voxel::ChunkOf(*voxel::VoxelAtWorld(spot));
    uint64_t sum = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx)
          if (const voxel::ChunkMesh* m = World().world().MeshOf(c + voxel::ChunkPos{dx, dy, dz}))
            sum += m->version;
    return sum;
  }

  // Cells with content within the blast's reach.
  int Solid(engine::Vec3d at) {
    int n = 0;
    for (int64_t y = kGround - 7; y <= kGround; ++y)
      for (int64_t z = int64_t(at.z) - 7; z <= int64_t(at.z) + 7; ++z)
        for (int64_t x = int64_t(at.x) - 7; x <= int64_t(at.x) + 7; ++x)
          n += World().world().VoxelAt({x, y, z}).HasContent();
    return n;
  }

  voxel::WorldServices services;  // no hooks: the world engine's own work alone
  engine::Runtime rt{bench::GameContent()};
  std::unique_ptr<engine::Blueprint> blueprint;
};

void BM_GrenadeExplosionRadius5(benchmark::State& state) {
  BenchWorld bench;
  int removed = 0;
  uint64_t remeshed = 0;
  double x = 100.5;
  for (auto _ : state) {
    state.PauseTiming();
    const engine::Vec3d at{x, kGround + 0.2, 8.5};  // landed on open ground
    x += kSpacing;
    bench.Prepare(at);
    sample::GrenadeExploder* g = bench.Grenade(at);
    const int before = bench.Solid(at);
    const uint64_t meshes = bench.MeshVersions(at);
    state.ResumeTiming();
    bench.rt.Input([&] { g->NotifyFirstContact({}); });
    state.PauseTiming();
    removed = before - bench.Solid(at);
    remeshed = bench.MeshVersions(at) - meshes;
    bench.rt.Step(1.0 / 60);  // the grenade's destruction completes
    state.ResumeTiming();
  }
  state.counters["removed"] = removed;
  state.counters["remeshed"] = double(remeshed);
}
BENCHMARK(BM_GrenadeExplosionRadius5)->Unit(benchmark::kMillisecond)->Iterations(kIterations);

}  // namespace

BENCHMARK_MAIN();
