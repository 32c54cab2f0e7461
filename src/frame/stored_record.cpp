/*
 * Reads JSON records from the preference store, writes them back, and moves one that cannot be
 * read to a dated key. ReadJson settles whether the text is JSON at all; the parse callback given
 * to Load then judges the shape, with the Field readers to help it. Damage found at either stage
 * goes through SetAside, so the caller sees the same false as for an absent record.
 */
#include "frame/stored_record.h"

#include <limits>

#include "platform/engine/log.h"
#include "platform/engine/preference_store.h"
#include "platform/engine/set_aside.h"

namespace stored {

bool Save(engine::PreferenceStore& prefs, std::string_view key, const nlohmann::ordered_json& j) {
  return prefs.SetString(key, j.dump());
}

void Save(engine::PreferenceBatch& batch, std::string_view key, const nlohmann::ordered_json& j) {
  batch.SetString(key, j.dump());
}

void SetAside(engine::PreferenceStore& prefs, std::string_view key, const std::string& why,
              std::string_view then) {
  // An integer stays one; anything else is kept as its text.
  const bool integer = prefs.TypeOf(key) == "integer";
  std::string text = prefs.GetString(key, "");
  // Dated, and a few kept: a second damage does not replace the copy of the first.
  const std::string prefix = std::string(key) + ".corrupt-";
  std::vector<std::string> copies;
  for (const engine::PreferenceValue& v : prefs.All()) {
    if (v.key.rfind(prefix, 0) == 0) copies.push_back(v.key);
  }
  const std::string aside =
      engine::NextAsideName(std::string(key) + engine::AsideSuffix("corrupt"), copies);
  engine::Log::Warning("the stored \"" + std::string(key) + "\" cannot be read (" + why +
                       "); it is kept under \"" + aside + "\" and " + std::string(then));
  engine::PreferenceBatch batch;
  if (integer) {
    batch.SetInt(aside, prefs.GetInt64(key, 0));
  } else {
    batch.SetString(aside, text);
  }
  // The copy, this deletion and the dropping of old copies share one batch, so a single Commit
  // carries them.
  batch.DeleteKey(key);
  // The new copy joins the list first, so it is counted when the surplus is chosen.
  copies.push_back(aside);
  for (const std::string& old : engine::AsideCopiesToDrop(std::move(copies)))
    batch.DeleteKey(old);
  prefs.Commit(batch);
}

bool ReadJson(engine::PreferenceStore& prefs, std::string_view key, nlohmann::json& out) {
  // A record is a text; an integer in its place would otherwise read as no record at all.
  if (prefs.TypeOf(key) == "integer") {
    SetAside(prefs, key, "an integer, not a record");
    return false;
  }
  std::string text = prefs.GetString(key, "");
  if (text.empty()) return false;
  // The last argument turns exceptions off: bad text gives a discarded value, tested next.
  out = nlohmann::json::parse(text, nullptr, false);
  if (out.is_discarded()) {
    SetAside(prefs, key, "not valid JSON");
    return false;
  }
  return true;
}

bool Field(const nlohmann::json& j, const char* name, long long& out) {
  auto it = j.find(name);
  if (it == j.end()) return true;
  if (!it->is_number_integer()) return false;
  out = it->get<long long>();
  return true;
}

bool Field(const nlohmann::json& j, const char* name, int& out) {
  // Starting from out lets a missing member write the default back. 3000000000 fits a long long
  // but not an int, so it fails and leaves out as it was.
  long long v = out;
  if (!Field(j, name, v)) return false;
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(v);
  return true;
}

bool Field(const nlohmann::json& j, const char* name, bool& out) {
  auto it = j.find(name);
  if (it == j.end()) return true;
  if (!it->is_boolean()) return false;
  out = it->get<bool>();
  return true;
}

}  // namespace stored
