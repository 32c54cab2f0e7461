// Generation and meshing around the player, nearest chunks first, within a per-frame budget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/voxel/generation_worker.h"
#include "platform/voxel/world.h"

namespace voxel {

struct StreamBudget {
  double milliseconds = 4.0;  // stop starting new work once this much of the frame is spent
  size_t maxChunks = 256;     // generated plus meshed chunks at most
  size_t waterCells = 64;     // cells of flowing water per frame
  // Spend what is left of the budget waiting for generated chunks rather than returning
  // early: off while playing, so the frame goes on while the worker generates.
  bool waitForGeneration = true;
};

struct StreamStats {
  size_t generated = 0;
  size_t meshed = 0;      // first meshes of chunks in view range
  size_t remeshed = 0;    // rebuilds after light or neighbour changes
  bool complete = false;  // everything in range is generated and meshed
};

// A chunk is meshed only once its six face neighbours exist, so its border faces are right
// the first time; chunks one step beyond the view radius are generated for that reason.
// Generation runs on a worker thread; the chunks it makes join the world in the order they
// were asked for (nearest first), and lighting and meshing stay on the calling thread.
class ChunkStreamer {
 public:
  // The view is a sphere of `viewRadius` chunks around the player, cut to the `maxChunks`
  // nearest of them.
  ChunkStreamer(World& world, int viewRadius, size_t maxChunks = SIZE_MAX);

  StreamStats Update(engine::Vec3d playerWorld, const StreamBudget& budget = {});
  int viewRadius() const { return viewRadius_; }
  size_t ChunksInView() const { return offsets_.size(); }

 private:
  bool Ready(ChunkPos c) const;

  World& world_;
  GenerationWorker worker_;
  int viewRadius_;
  std::vector<ChunkPos> offsets_;  // within the view sphere, nearest first
  ChunkPos centre_{};
  bool haveCentre_ = false;
  size_t cursor_ = 0;  // offsets before it are meshed
};

}  // namespace voxel
