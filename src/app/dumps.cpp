/*
 * Copies parts of the running game into JSON values: the object tree, scene roots, preferences,
 * sound requests and log entries. The values are ordered_json, so keys come out in the order they
 * are set here, which keeps dumps comparable as text.
 */
#include "app/dumps.h"

#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/preference_store.h"
#include "platform/engine/runtime.h"
#include "platform/engine/ui/text_label.h"

using nlohmann::ordered_json;

ordered_json DumpUi(const engine::Object& o) {
  ordered_json j;
  j["name"] = o.Name();
  j["active"] = o.IsActive();
  j["visible"] = o.ActiveInHierarchy();
  const engine::Vec3& s = o.transform.localScale;
  j["scale"] = {s.x, s.y, s.z};
  if (const auto* label = o.Get<engine::TextLabel>()) j["text"] = label->text;
  // Made an array at once, so that an object without children dumps [] and not null. The other
  // lists here start the same way.
  ordered_json children = ordered_json::array();
  for (size_t i = 0; i < o.ChildCount(); ++i)
    children.push_back(DumpUi(*o.Child(i)));
  j["children"] = std::move(children);
  return j;
}

ordered_json DumpScene(engine::Runtime& rt) {
  ordered_json j;
  j["scene"] = rt.ActiveScene().name;
  ordered_json roots = ordered_json::array(), kept = ordered_json::array();
  for (const auto& r : rt.ActiveScene().roots)
    roots.push_back(r->Name());
  for (const auto& r : rt.KeptScene().roots)
    kept.push_back(r->Name());
  j["roots"] = std::move(roots);
  j["kept"] = std::move(kept);
  return j;
}

ordered_json DumpPrefs(const engine::PreferenceStore& prefs) {
  // Without any preferences this gives {} where a default value would be null.
  ordered_json j = ordered_json::object();
  for (const engine::PreferenceValue& v : prefs.All()) {
    if (v.isText) {
      j[v.key] = v.text;
    } else {
      j[v.key] = v.integer;
    }
  }
  return j;
}

ordered_json DumpSounds(const engine::RecordingSound& sounds) {
  ordered_json list = ordered_json::array();
  for (const engine::RecordingSound::Request& r : sounds.Requests()) {
    // The inner braces matter: a list of pairs that each begin with a string becomes an object,
    // not an array.
    ordered_json one = {{"name", r.name}};
    if (r.positional) one["at"] = {r.position.x, r.position.y, r.position.z};
    list.push_back(std::move(one));
  }
  return {{"sounds", std::move(list)}};
}

ordered_json DumpLog() {
  ordered_json j = ordered_json::array();
  for (const engine::LogEntry& e : engine::Log::Entries()) {
    j.push_back({{"level", engine::LogLevelName(e.level)}, {"message", e.message}});
  }
  return j;
}
