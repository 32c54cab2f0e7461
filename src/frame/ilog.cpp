/*
 * Passes messages to the runtime's log while the shared IsDebug flag is on, and drops assertions.
 * The flag is tested inside, so callers have already built their text when it is off.
 */
#include "frame/ilog.h"

#include "platform/engine/log.h"

void ILog::LogDebug(const std::string& message) {
  if (IsDebug) engine::Log::Info(message);
}

void ILog::LogError(const std::string& message) {
  if (IsDebug) engine::Log::Error(message);
}

void ILog::LogWarning(const std::string& message) {
  if (IsDebug) engine::Log::Warning(message);
}

void ILog::LogAssertion(const std::string&) {}

void ILog::LogException(const std::exception& ex) {
  if (IsDebug) engine::Log::Exception(ex);
}
