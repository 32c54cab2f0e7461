/*
 * Turns the words given to script commands into numbers within a range, or into a message saying
 * what was expected. `ReadFrameCount` and `ReadSeconds` supply the limits and wording for the two
 * general readers. The output is written on success and left alone on failure.
 */
#include "app/script_args.h"

#include <cstdio>

#include "app/script_runner.h"

namespace {

std::string Reason(std::string_view what, const std::string& min, const std::string& max,
                   std::string_view word) {
  return std::string(what) + " from " + min + " to " + max + ", not '" + std::string(word) + "'";
}

std::string Shown(double v) {
  char buf[32];
  // Six significant digits without trailing zeros: the limit of 86400 seconds shows as "86400".
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

}  // namespace

std::string ReadWhole(std::string_view word, long long min, long long max, std::string_view what,
                      long long& out) {
  long long v = 0;
  word = Trim(word);
  // ParseInt fails on anything beyond 64 bits instead of wrapping.
  if (!ParseInt(word, v) || v < min || v > max) {
    return Reason(what, std::to_string(min), std::to_string(max), word);
  }
  out = v;
  return {};
}

std::string ReadNumber(std::string_view word, double min, double max, std::string_view what,
                       double& out) {
  double v = 0;
  word = Trim(word);
  // Written as a negated "inside the range", so a NaN would fail it too.
  if (!ParseDouble(word, v) || !(v >= min && v <= max)) {
    return Reason(what, Shown(min), Shown(max), word);
  }
  out = v;
  return {};
}

std::string ReadFrameCount(std::string_view word, int& out) {
  long long n = 0;
  std::string error = ReadWhole(word, 0, kMaxScriptFrames, "frames takes a whole number", n);
  // The cast cannot overflow, as the range ends at 60 * 60 * 60 * 24 = 5184000.
  if (error.empty()) out = static_cast<int>(n);
  return error;
}

std::string ReadSeconds(std::string_view word, double& out) {
  return ReadNumber(word, 0, kMaxScriptSeconds, "wait takes a number of seconds", out);
}
