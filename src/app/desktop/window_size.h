// The "WIDTHxHEIGHT" form of a window size on the command line.
#pragma once

#include <charconv>
#include <string_view>

namespace desktop {

// Parses "1280x720"; false unless it is two whole sizes from 1 to 16384.
inline bool ParseWindowSize(std::string_view text, int& width, int& height) {
  size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  auto whole = [](std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out > 0 && out <= 16384;
  };
  return whole(text.substr(0, x), width) && whole(text.substr(x + 1), height);
}

}  // namespace desktop
