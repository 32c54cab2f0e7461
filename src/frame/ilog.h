// The game's diagnostic lines: written to the runtime's log only while IsDebug is on.
#pragma once

#include <exception>
#include <string>

class ILog {
 public:
  static inline bool IsDebug = false;  // off unless the build (--debug-log) sets it

  static void LogDebug(const std::string& message);      // information level
  static void LogError(const std::string& message);      // error level
  static void LogWarning(const std::string& message);    // warning level
  static void LogAssertion(const std::string& message);  // has no effect
  static void LogException(const std::exception& ex);    // exception level
};
