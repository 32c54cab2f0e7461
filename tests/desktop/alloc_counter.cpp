/*
 * Replaces the global operator new and delete so that allocations can be counted while an
 * AllocationCounter is alive. The forms of new all end in TryAllocate, which takes memory from
 * malloc or aligned_alloc; the forms of delete use free, which accepts both. The count is one
 * total shared by all threads and counters.
 */
#include "alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> allocations{0};
// A depth and not a flag: when one of two live counters ends, counting goes on for the other.
std::atomic<int> counting{0};

void* TryAllocate(size_t size, size_t alignment) noexcept {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
  // malloc(0) may return null, which Allocate would take for a failure and throw.
  if (size == 0) size = 1;
  // The plain forms pass 0 and so use malloc. Past this line the size is rounded up: 100 bytes at
  // alignment 64 become (100 + 63) & ~63 = 128.
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  // aligned_alloc wants the size a multiple of the alignment (a power of two).
  return std::aligned_alloc(alignment, (size + alignment - 1) & ~(alignment - 1));
}

// For the throwing forms only; the nothrow ones call TryAllocate directly and hand its null to the
// caller.
void* Allocate(size_t size, size_t alignment) {
  if (void* p = TryAllocate(size, alignment)) return p;
  throw std::bad_alloc();
}

size_t Align(std::align_val_t a) {
  return static_cast<size_t>(a);
}

}  // namespace

// Every replaceable form, so that no allocation made by one family is freed by another's
// (the sanitizers report such a mismatch).
void* operator new(size_t size) {
  return Allocate(size, 0);
}
void* operator new[](size_t size) {
  return Allocate(size, 0);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return TryAllocate(size, 0);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return TryAllocate(size, 0);
}
void* operator new(size_t size, std::align_val_t a) {
  return Allocate(size, Align(a));
}
void* operator new[](size_t size, std::align_val_t a) {
  return Allocate(size, Align(a));
}
void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return TryAllocate(size, Align(a));
}
void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return TryAllocate(size, Align(a));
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
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace desktop_test {

AllocationCounter::AllocationCounter() {
  // The total is shared, so a counter begun inside another restarts the outer one's count too.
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
