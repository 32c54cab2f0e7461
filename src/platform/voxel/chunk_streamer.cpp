#include "platform/voxel/chunk_streamer.h"

#include <algorithm>
#include <chrono>

#include "platform/voxel/water_flow.h"

namespace voxel {

namespace {
// Chunks asked of the worker at most: enough to keep it busy, few enough that a turn or a
// step does not leave a long queue of chunks no longer nearest.
constexpr size_t kAhead = 8;
constexpr size_t kLookAhead = 64;  // chunks past the next one looked at for what to ask for
// Chunks found ready between looks at the clock. After a step into the next chunk the walk
// from the nearest finds thousands ready before it reaches the new rim (at view distance 16
// some 14,000, about 2 ms): it goes on in the next frame when the budget is spent.
constexpr size_t kReadyPerClockLook = 128;
}  // namespace

ChunkStreamer::ChunkStreamer(World& world, int viewRadius, size_t maxChunks)
    : world_(world), worker_(world), viewRadius_(std::max(0, viewRadius)) {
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
  if (!cell) return stats;
  const ChunkPos centre = ChunkOf(*cell);
  if (!haveCentre_ || !(centre == centre_)) {
    centre_ = centre;
    haveCentre_ = true;
    cursor_ = 0;
    worker_.DropQueued();  // asked for around the old centre; asked again in the new order
  }
  auto work = [&] { return stats.generated + stats.meshed + stats.remeshed; };
  // At least one unit of work per frame, so a tiny budget still makes progress.
  auto more = [&] { return work() < budget.maxChunks && (work() == 0 || !spent()); };
  auto left = [&] {
    return budget.milliseconds -
           std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };

  size_t found = 0;  // chunks passed over as ready
  bool scanSpent = false;
  for (;;) {
    // What the worker has finished joins the world first, in the order it was asked for.
    while (more()) {
      GenerationWorker::Finished f = worker_.TakeFinished();
      if (!f.chunk) break;
      if (world_.AddGenerated(std::move(f.chunk), f.seed)) ++stats.generated;
    }
    // Nearest first: mesh the next chunk once its neighbours are there, and ask for the
    // missing chunks of the next few, so that the worker is not idle while there is more.
    for (size_t i = cursor_; i < offsets_.size() && i < cursor_ + kLookAhead && more(); ++i) {
      const ChunkPos c = centre_ + offsets_[i];
      // Nothing lies beyond the world's edge: such a chunk is never made, so never waited for.
      if (Ready(c) || !InWorld(c)) {
        if (i == cursor_) ++cursor_;
        if (++found % kReadyPerClockLook == 0 && spent()) {
          scanSpent = true;
          break;
        }
        continue;
      }
      bool missing = false;
      for (int k = -1; k < kFaceCount; ++k) {
        const ChunkPos p = k < 0 ? c : c + kChunkStep[k];
        if (world_.FindChunk(p) || !InWorld(p)) continue;
        missing = true;
        if (worker_.Outstanding() < kAhead) worker_.Request(p, world_.seed());
      }
      if (!missing && i == cursor_) {
        world_.Remesh(c);
        ++stats.meshed;
        ++cursor_;
      } else if (worker_.Outstanding() >= kAhead) {
        break;
      }
    }
    // Waiting for the worker: with what is left of the budget, and for one chunk at least
    // when nothing else was done (as a tiny budget still makes progress).
    if (!budget.waitForGeneration || scanSpent || cursor_ >= offsets_.size() ||
        worker_.Outstanding() == 0 || !more()) {
      break;
    }
    GenerationWorker::Finished f = worker_.TakeFinished(work() == 0 ? 1e9 : left());
    if (!f.chunk) break;
    if (world_.AddGenerated(std::move(f.chunk), f.seed)) ++stats.generated;
  }

  // Rebuilds of meshes whose surroundings changed, then flowing water, with what is left.
  while (world_.PendingRemeshCount() > 0 && more()) {
    stats.remeshed += world_.FlushRemesh(1);
  }
  if (!spent()) FlowWater(world_, budget.waterCells);
  // The far levels with what is left; they do not hold up `complete`, as a chunk's own mesh
  // stands in for its block's until the block's is built.
  world_.BuildFarMeshes(centre_, viewRadius_, [&] { return !spent(); });
  stats.complete = cursor_ >= offsets_.size() && world_.PendingRemeshCount() == 0;
  return stats;
}

}  // namespace voxel
