#include "platform/voxel/generation_worker.h"

#include <chrono>

#ifndef __EMSCRIPTEN__
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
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
  if (!asked_.insert(pos).second) return;
  outbox_.push_back({pos, seed});
  HandOver();
}

bool GenerationWorker::Requested(ChunkPos pos) const {
  return asked_.count(pos) != 0;
}

size_t GenerationWorker::Outstanding() const {
  return asked_.size();
}

void GenerationWorker::DropQueued() {
  for (const Job& job : outbox_)
    asked_.erase(job.pos);
  outbox_.clear();
  dropPending_ = true;
  HandOver();
}

void GenerationWorker::MoveOutbox() {
  if (dropPending_) {
    for (const Job& job : queued_)
      asked_.erase(job.pos);
    queued_.clear();
    dropPending_ = false;
  }
  queued_.insert(queued_.end(), outbox_.begin(), outbox_.end());
  outbox_.clear();
}

void GenerationWorker::HandOver() {
  if (!kOwnThread) {
    MoveOutbox();
    return;
  }
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock()) return;  // next time
  const bool any = !outbox_.empty();
  MoveOutbox();
  lock.unlock();
  if (any) wake_.notify_one();
}

GenerationWorker::Finished GenerationWorker::TakeFinished(double waitMs) {
  if (waitMs <= 0 || !kOwnThread) HandOver();
  if (!kOwnThread) {
    if (queued_.empty()) return {};
    const Job job = queued_.front();
    queued_.pop_front();
    asked_.erase(job.pos);
    return {world_.GenerateApart(job.pos, job.seed), job.seed};
  }
  std::unique_lock lock(mutex_, std::defer_lock);
  if (waitMs > 0) {
    lock.lock();
    if (!outbox_.empty() || dropPending_) {
      MoveOutbox();
      wake_.notify_one();
    }
    if (done_.empty() && !busy_ && !queued_.empty()) {
      // The worker has not got round to the next one (a busy machine): nothing is ahead of it,
      // so this thread makes it itself.
      const Job job = queued_.front();
      queued_.pop_front();
      lock.unlock();
      asked_.erase(job.pos);
      return {world_.GenerateApart(job.pos, job.seed), job.seed};
    }
    if (done_.empty() && busy_) {
      finished_.wait_for(lock, std::chrono::duration<double, std::milli>(waitMs),
                         [&] { return !done_.empty(); });
    }
  } else if (!lock.try_lock()) {
    return {};
  }
  if (done_.empty()) return {};
  Finished f = std::move(done_.front());
  done_.pop_front();
  lock.unlock();
  asked_.erase(f.chunk->position());
  return f;
}

void GenerationWorker::Run() {
#ifndef __EMSCRIPTEN__
  pthread_setname_np(pthread_self(), "chunk generator");
  // Below the frame's own threads: on a machine with few cores, the main thread and the
  // renderer's come first and generation takes the time they leave. As a batch thread it does
  // not take the core from the main thread when it wakes for new work.
  sched_param batch{};
  pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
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
