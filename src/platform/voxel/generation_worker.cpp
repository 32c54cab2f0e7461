#include "platform/voxel/generation_worker.h"

#include <chrono>

#ifndef __EMSCRIPTEN__
#include <pthread.h>
#endif

namespace voxel {

#ifdef __EMSCRIPTEN__
constexpr bool kOwnThread = false;
#else
constexpr bool kOwnThread = true;
#endif

GenerationWorker::GenerationWorker(const World& world) : world_(world) {
  if (kOwnThread) thread_ = std::thread([this] { Run(); });
}

GenerationWorker::~GenerationWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queued_.clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void GenerationWorker::Request(ChunkPos pos, uint64_t seed) {
  {
    std::lock_guard lock(mutex_);
    if (!asked_.insert(pos).second) return;
    queued_.push_back({pos, seed});
  }
  wake_.notify_one();
}

bool GenerationWorker::Requested(ChunkPos pos) const {
  std::lock_guard lock(mutex_);
  return asked_.count(pos) != 0;
}

size_t GenerationWorker::Outstanding() const {
  std::lock_guard lock(mutex_);
  return asked_.size();
}

void GenerationWorker::DropQueued() {
  std::lock_guard lock(mutex_);
  for (const Job& job : queued_)
    asked_.erase(job.pos);
  queued_.clear();
}

GenerationWorker::Finished GenerationWorker::TakeFinished(double waitMs) {
  std::unique_lock lock(mutex_);
  if (!kOwnThread) {
    if (done_.empty() && !queued_.empty()) {
      const Job job = queued_.front();
      queued_.pop_front();
      asked_.erase(job.pos);
      lock.unlock();
      return {world_.GenerateApart(job.pos, job.seed), job.seed};
    }
  } else if (done_.empty() && waitMs > 0 && (busy_ || !queued_.empty())) {
    finished_.wait_for(lock, std::chrono::duration<double, std::milli>(waitMs),
                       [&] { return !done_.empty(); });
  }
  if (done_.empty()) return {};
  Finished f = std::move(done_.front());
  done_.pop_front();
  asked_.erase(f.chunk->position());
  return f;
}

void GenerationWorker::Run() {
#ifndef __EMSCRIPTEN__
  pthread_setname_np(pthread_self(), "chunk generator");
#endif
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !queued_.empty(); });
    if (stopping_) return;
    const Job job = queued_.front();
    queued_.pop_front();
    busy_ = true;
    lock.unlock();
    Finished f{world_.GenerateApart(job.pos, job.seed), job.seed};
    lock.lock();
    busy_ = false;
    done_.push_back(std::move(f));
    finished_.notify_all();
  }
}

}  // namespace voxel
