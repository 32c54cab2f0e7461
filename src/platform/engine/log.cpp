/*
 * Collects log lines from the whole process in one mutex-guarded state and echoes them to standard
 * error while the echo is on. The level helpers all go through Write, which prints, keeps and
 * counts a line under a single lock, so lines from several threads do not interleave in the queue.
 * Readers take the same lock and return copies or plain values, so no caller holds a reference
 * into the queue.
 */
#include "platform/engine/log.h"

#include <cstdio>
#include <deque>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::deque<LogEntry> entries;
  size_t count = 0;
  bool echo = true;
};

LogState& State() {
  // Process-wide: the ad networks' threads and code with no runtime at hand write here too;
  // the mutex guards it.
  static LogState state;
  return state;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
    case LogLevel::Exception:
      return "exception";
  }
  return "info";
}

void Log::Write(LogLevel level, std::string_view message) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.echo) {
    // A string_view need not end in a zero byte, so the length is passed as the precision.
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(message.size()),
                 message.data());
  }
  s.entries.push_back({level, std::string(message)});
  // One line enters per call, so dropping one keeps the bound: the 10001st line pushes out the
  // first, while Count answers 10001.
  if (s.entries.size() > kKeep) s.entries.pop_front();
  ++s.count;
}

void Log::Info(std::string_view message) {
  Write(LogLevel::Info, message);
}
void Log::Warning(std::string_view message) {
  Write(LogLevel::Warning, message);
}
void Log::Error(std::string_view message) {
  Write(LogLevel::Error, message);
}
void Log::Exception(const std::exception& ex) {
  Write(LogLevel::Exception, ex.what());
}

std::vector<LogEntry> Log::Entries() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  return {s.entries.begin(), s.entries.end()};
}

size_t Log::Count() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  return s.count;
}

void Log::Clear() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.entries.clear();
  s.count = 0;
}

void Log::SetEcho(bool toStderr) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.echo = toStderr;
}

bool Log::Contains(std::string_view needle) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  for (const LogEntry& e : s.entries) {
    if (e.message.find(needle) != std::string::npos) return true;
  }
  return false;
}

}  // namespace engine
