#include "platform/engine/json_text.h"

namespace engine {

bool ParseJson(std::string_view text, nlohmann::json& out, std::string& why) {
  bool tooDeep = false;
  // The parser itself keeps its own stack, so it can see a deep text through without recursing;
  // the callback only notes the depth and drops what lies beneath the limit.
  auto watch = [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
    if (depth > kMaxJsonDepth) tooDeep = true;
    return !tooDeep;
  };
  out = nlohmann::json::parse(text.begin(), text.end(), watch, false);
  if (tooDeep) {
    out = nlohmann::json(nlohmann::json::value_t::discarded);
    why = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return false;
  }
  if (out.is_discarded()) {
    why = "not valid JSON";
    return false;
  }
  return true;
}

}  // namespace engine
