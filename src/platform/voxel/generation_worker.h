// Generates chunks away from the main thread: the streamer asks for positions and takes the
// finished chunks back on its own thread, in the order it asked for them, so that the world
// sees the same sequence of new chunks however fast the worker runs. Where there are no
// threads (the browser build) a chunk is generated when it is taken.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "platform/voxel/world.h"

namespace voxel {

class GenerationWorker {
 public:
  explicit GenerationWorker(const World& world);
  ~GenerationWorker();  // waits for the chunk being generated, drops the rest
  GenerationWorker(const GenerationWorker&) = delete;
  GenerationWorker& operator=(const GenerationWorker&) = delete;

  struct Finished {
    std::unique_ptr<Chunk> chunk;  // null when none was ready
    uint64_t seed = 0;             // the world's seed it was generated with
  };

  // Queues a position unless it is queued, being generated or finished and not yet taken.
  void Request(ChunkPos pos, uint64_t seed);
  bool Requested(ChunkPos pos) const;
  size_t Outstanding() const;  // asked for and not yet taken
  // Forgets the positions not started yet (the player moved on; the streamer asks again).
  void DropQueued();

  // The next finished chunk in request order, waiting up to `waitMs` for it; null when there
  // is none by then.
  Finished TakeFinished(double waitMs = 0);

 private:
  void Run();

  const World& world_;
  mutable std::mutex mutex_;
  std::condition_variable wake_, finished_;
  struct Job {
    ChunkPos pos;
    uint64_t seed;
  };
  std::deque<Job> queued_;
  bool busy_ = false;  // a chunk is being generated
  std::deque<Finished> done_;
  std::unordered_set<ChunkPos, ChunkPosHash> asked_;  // queued, busy or done
  bool stopping_ = false;
  std::thread thread_;  // none without threads
};

}  // namespace voxel
