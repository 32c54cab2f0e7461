// Generates chunks away from the main thread: the streamer asks for positions and takes the
// finished chunks back on its own thread, in the order it asked for them, so that the world
// sees the same sequence of new chunks however fast the worker runs. The asking thread never
// waits for the worker unless it says so: when the worker holds the queues just then, what is
// asked goes over and what is finished comes back on the next call. Where there are no threads
// (the browser build) a chunk is generated when it is taken.
// Everything but the destructor is for the one thread that asks.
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

  // The next finished chunk in request order, waiting up to `waitMs` for it (or, when the
  // worker has not started it, generating it on the calling thread); null when there is none
  // by then.
  Finished TakeFinished(double waitMs = 0);

 private:
  struct Job {
    ChunkPos pos;
    uint64_t seed;
  };
  void Run();
  void HandOver();    // the outbox to the worker, unless it holds the queues just then
  void MoveOutbox();  // with the queues held

  const World& world_;
  // The asking thread's own.
  std::unordered_set<ChunkPos, ChunkPosHash> asked_;  // asked for and not yet taken
  std::deque<Job> outbox_;                            // asked for, not yet handed over
  bool dropPending_ = false;  // the worker's queue is to be dropped at the next hand-over
  // Shared with the worker, under the mutex.
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::deque<Job> queued_;
  bool busy_ = false;  // a chunk is being generated
  std::deque<Finished> done_;
  bool stopping_ = false;
  std::thread thread_;  // none without threads
};

}  // namespace voxel
