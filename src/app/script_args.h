// Strict readers of the numbers that automation commands take. Each reads the whole word and
// checks it against the command's range before anything uses it; on failure it returns the
// reason (what the command takes, its range and the word given), else an empty text.
#pragma once

#include <string>
#include <string_view>

// A day of game time: the most one `frames` or `wait` command runs.
constexpr long long kMaxScriptFrames = 60LL * 60 * 60 * 24;
constexpr double kMaxScriptSeconds = 60.0 * 60 * 24;

// A whole number in [min, max] (no sign other than '-', no fraction, no exponent).
std::string ReadWhole(std::string_view word, long long min, long long max, std::string_view what,
                      long long& out);
// A finite decimal number in [min, max].
std::string ReadNumber(std::string_view word, double min, double max, std::string_view what,
                       double& out);
// A count of frames for `frames`, 0..kMaxScriptFrames.
std::string ReadFrameCount(std::string_view word, int& out);
// A span of game time for `wait`, 0..kMaxScriptSeconds.
std::string ReadSeconds(std::string_view word, double& out);
