/*
 * Spreads chunk generation and meshing over frames. The constructor fixes a list of offsets sorted
 * by distance, and Update walks it with a cursor that persists between calls and restarts when the
 * player enters another chunk. Queued rebuilds and then water get only what the walk leaves of the
 * budget.
 */
#include "platform/voxel/chunk_streamer.h"

#include <algorithm>
#include <chrono>

#include "platform/voxel/water_flow.h"

namespace voxel {

ChunkStreamer::ChunkStreamer(World& world, int viewRadius, size_t maxChunks)
    : world_(world), viewRadius_(std::max(0, viewRadius)) {
  const int r = viewRadius_;
  for (int y = -r; y <= r; ++y) {
    for (int z = -r; z <= r; ++z) {
      for (int x = -r; x <= r; ++x) {
        if (x * x + y * y + z * z <= r * r) offsets_.push_back({x, y, z});
      }
    }
  }
  auto d2 = [](ChunkPos p) { return p.x * p.x + p.y * p.y + p.z * p.z; };
  std::stable_sort(offsets_.begin(), offsets_.end(),
                   [&](ChunkPos a, ChunkPos b) { return d2(a) < d2(b); });
  // Cutting after the sort drops the farthest offsets; the stable sort keeps ties in scan order,
  // so the same chunks survive each time.
  if (offsets_.size() > maxChunks) offsets_.resize(maxChunks);
}

bool ChunkStreamer::Ready(ChunkPos c) const {
  const Chunk* chunk = world_.FindChunk(c);
  return chunk && chunk->rendered;
}

StreamStats ChunkStreamer::Update(engine::Vec3d playerWorld, const StreamBudget& budget) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  auto spent = [&] {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() >=
           budget.milliseconds;
  };
  StreamStats stats;
  const std::optional<VoxelPos> cell = VoxelAtWorld(playerWorld);
  // With no valid cell nothing runs, and complete stays false.
  if (!cell) return stats;
  const ChunkPos centre = ChunkOf(*cell);
  if (!haveCentre_ || !(centre == centre_)) {
    centre_ = centre;
    haveCentre_ = true;
    // Restarting is cheap: chunks already rendered are skipped without counting as work.
    cursor_ = 0;
  }
  auto work = [&] { return stats.generated + stats.meshed + stats.remeshed; };
  // At least one unit of work per frame, so a tiny budget still makes progress.
  auto more = [&] { return work() < budget.maxChunks && (work() == 0 || !spent()); };

  while (cursor_ < offsets_.size() && more()) {
    const ChunkPos c = centre_ + offsets_[cursor_];
    if (Ready(c)) {
      ++cursor_;
      continue;
    }
    // Neighbours first, so the mesh sees its borders; each generation is one unit of work.
    bool waiting = false;
    for (const ChunkPos& step : kChunkStep) {
      if (world_.FindChunk(c + step)) continue;
      world_.GetChunk(c + step);
      ++stats.generated;
      waiting = true;
      break;
    }
    // The cursor stays put, so the same chunk is tried again. With nothing generated yet it costs
    // eight units: six neighbours, itself and its mesh, or eight calls when maxChunks is 1.
    if (waiting) continue;
    if (!world_.FindChunk(c)) {
      world_.GetChunk(c);
      ++stats.generated;
      continue;
    }
    world_.Remesh(c);
    ++stats.meshed;
    ++cursor_;
  }

  // Rebuilds of meshes whose surroundings changed, then flowing water, with what is left.
  while (world_.PendingRemeshCount() > 0 && more()) {
    // One rebuild at a time, so the budget is checked between them.
    stats.remeshed += world_.FlushRemesh(1);
  }
  if (!spent()) FlowWater(world_, budget.waterCells);
  stats.complete = cursor_ >= offsets_.size() && world_.PendingRemeshCount() == 0;
  return stats;
}

}  // namespace voxel
