// The runtime's log: levelled lines to standard error, also kept in memory so tests and the
// automation driver can read what was written.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error, Exception };

const char* LogLevelName(LogLevel level);  // "info", "warning", "error", "exception"

struct LogEntry {
  LogLevel level;
  std::string message;
};

// Process-wide log. Safe to call from any thread (network threads log too).
class Log {
 public:
  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  static void Exception(const std::exception& ex);  // writes ex.what() at exception level
  static void Write(LogLevel level, std::string_view message);

  static std::vector<LogEntry> Entries();         // copy of the kept lines, oldest first
  static size_t Count();                          // number of lines written since the last Clear
  static void Clear();                            // forget the kept lines (tests)
  static void SetEcho(bool toStderr);             // off in tests that only want to capture
  static bool Contains(std::string_view needle);  // any kept line containing the text

 private:
  static constexpr size_t kKeep = 10000;  // oldest lines are dropped beyond this
};

}  // namespace engine
