/*
 * Replaces the program's global operator new and delete with versions on malloc and free that
 * tally allocations while at least one AllocationCounter is alive. All counters share one tally,
 * and constructing a counter sets it back to zero, so measurements must not overlap.
 */
#include "alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> allocations{0};
std::atomic<int> counting{0};

void* Allocate(size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
  // malloc(0) may return null, but operator new must not, hence at least one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t size) {
  return Allocate(size);
}
void* operator new[](size_t size) {
  return Allocate(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
  std::free(p);
}

namespace desktop_test {

AllocationCounter::AllocationCounter() {
  allocations = 0;
  ++counting;
}
AllocationCounter::~AllocationCounter() {
  --counting;
}
size_t AllocationCounter::Count() const {
  return allocations.load();
}

}  // namespace desktop_test
