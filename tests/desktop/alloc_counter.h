// Counts the heap allocations made while a counter is alive (the global operator new is
// replaced for the desktop tests).
#pragma once

#include <cstddef>

namespace desktop_test {

class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  size_t Count() const;
};

}  // namespace desktop_test
