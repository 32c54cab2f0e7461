// Runs a piece of a test in a child process with a time limit and a memory limit, so that a
// fault that hangs or eats memory fails the test instead of stalling or ending the suite.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>

namespace test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kMemoryLimitWorks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kMemoryLimitWorks = false;  // the sanitizer's shadow needs it all
#else
inline constexpr bool kMemoryLimitWorks = true;
#endif
#else
inline constexpr bool kMemoryLimitWorks = true;
#endif

// True when `body` returned true in a child within `seconds`, its data (heap) never above
// `megabytes` (not enforced under AddressSanitizer); a hang, a crash or a failed allocation
// count as false.
inline bool InBoundedChild(unsigned seconds, uint64_t megabytes,
                           const std::function<bool()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    if (kMemoryLimitWorks) {
      const rlimit limit{megabytes << 20, megabytes << 20};
      ::setrlimit(RLIMIT_DATA, &limit);
    }
    ::alarm(seconds);
    bool ok = false;
    try {
      ok = body();
    } catch (...) {
    }
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace test
