// One-line JSON views of the running game for scripts and tests.
#pragma once

#include <nlohmann/json.hpp>

namespace engine {
class Object;
class Runtime;
class PreferenceStore;
class RecordingSound;
}  // namespace engine

// {"name", "active" (own flag), "visible" (active in the hierarchy), "scale" [x,y,z],
//  "text" (with a label), "children" [...]}
nlohmann::ordered_json DumpUi(const engine::Object& object);
// {"scene", "roots" [names], "kept" [names of objects kept across scene loads]}
nlohmann::ordered_json DumpScene(engine::Runtime& runtime);
// Every key with its integer or text.
nlohmann::ordered_json DumpPrefs(const engine::PreferenceStore& prefs);
// [{"level", "message"}, ...] of the kept log lines.
nlohmann::ordered_json DumpLog();
// {"sounds": [{"name", "at": [x, y, z] (positional ones only)}, ...]}: what was asked for, in
// order.
nlohmann::ordered_json DumpSounds(const engine::RecordingSound& sounds);
