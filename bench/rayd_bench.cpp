// Rayd::Intersects per call, over a batch of rays and boxes that mixes hits and misses, so that
// neither the branches nor the operands can be predicted from one call to the next.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <vector>

#include "sample/rayd.h"

namespace {

using engine::Vec3;
using sample::Bounds;
using sample::Rayd;

struct Pair {
  Rayd ray;
  Bounds box;
};

// Rays from scattered origins aimed near their box, about half of them hitting it; one in eight
// is parallel to the x axis, as a level look gives.
std::vector<Pair> MakePairs(size_t count) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<double> place(-50.0, 50.0);
  std::uniform_real_distribution<float> half(0.25f, 2.0f);
  std::vector<Pair> pairs;
  pairs.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    Bounds box{{unit(rng) * 20, unit(rng) * 2, unit(rng) * 20}, {half(rng), half(rng), half(rng)}};
    engine::Vec3d origin{place(rng), place(rng) * 0.1, place(rng)};
    Vec3 aim = box.center + Vec3{unit(rng) * box.extents.x, unit(rng) * box.extents.y,
                                 unit(rng) * box.extents.z} *
                                1.6f;
    Vec3 dir{aim.x - static_cast<float>(origin.x), aim.y - static_cast<float>(origin.y),
             aim.z - static_cast<float>(origin.z)};
    if (i % 8 == 0) {
      origin = {origin.x, box.center.y + unit(rng) * box.extents.y * 1.6, aim.z};
      dir = {1, 0, 0};
    }
    pairs.push_back({Rayd(origin, dir), box});
  }
  return pairs;
}

void BM_RaydIntersectsMixed(benchmark::State& state) {
  const std::vector<Pair> pairs = MakePairs(4096);
  size_t i = 0;
  size_t hits = 0;
  for (auto _ : state) {
    const Pair& p = pairs[i];
    bool hit = p.ray.Intersects(p.box);
    benchmark::DoNotOptimize(hit);
    hits += hit;
    i = (i + 1) & (pairs.size() - 1);
  }
  state.counters["hit_ratio"] =
      benchmark::Counter(static_cast<double>(hits) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RaydIntersectsMixed);

// The engine's case: one aiming ray tested against many voxel boxes along its way.
void BM_RaydIntersectsOneRayManyBoxes(benchmark::State& state) {
  const std::vector<Pair> pairs = MakePairs(4096);
  const Rayd ray({0.5, 1.6, 0.5}, {0.3f, -0.2f, 0.9f});
  size_t i = 0;
  for (auto _ : state) {
    bool hit = ray.Intersects(pairs[i].box);
    benchmark::DoNotOptimize(hit);
    i = (i + 1) & (pairs.size() - 1);
  }
}
BENCHMARK(BM_RaydIntersectsOneRayManyBoxes);

void BM_RaydGetPoint(benchmark::State& state) {
  const Rayd ray({1e9, 0, 0}, {1, 2, 2});
  float distance = 2.5f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(distance);
    engine::Vec3d point = ray.GetPoint(distance);
    benchmark::DoNotOptimize(point);
  }
}
BENCHMARK(BM_RaydGetPoint);

}  // namespace

BENCHMARK_MAIN();
