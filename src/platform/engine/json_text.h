// Reading JSON texts from outside (content files, stored records) with a bound on nesting.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Deeper nesting is refused: copying or walking such a value recurses once per level, so a
// crafted file could exhaust the stack, and no file of ours comes near it.
constexpr int kMaxJsonDepth = 256;

// Parses `text` into `out`. False with `why` set ("not valid JSON", or "nested deeper than 256
// levels") otherwise; `out` is then discarded.
bool ParseJson(std::string_view text, nlohmann::json& out, std::string& why);

}  // namespace engine
