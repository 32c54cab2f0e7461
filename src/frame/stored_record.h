// The one read/parse/write path for records kept in the preference store as JSON texts.
// A stored text that is not valid JSON of the record's shape is logged, kept under the key
// with ".corrupt-DATE" behind it (the newest few such copies kept), and reported as absent, so
// the caller starts a fresh record.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {
class PreferenceBatch;
class PreferenceStore;
}  // namespace engine

namespace stored {

// Reads the text under `key`. Returns false when it is absent or empty; when it is present
// but `parse` rejects it (or it is not JSON), moves it to "<key>.corrupt-DATE" and returns false.
// `parse` fills the record from the parsed JSON and returns false when the shape is wrong.
template <class Parse>
bool Load(engine::PreferenceStore& prefs, std::string_view key, Parse&& parse);

// Writes the record's JSON compactly (no spaces, members in the order given); false (logged by
// the store) when it could not be stored.
bool Save(engine::PreferenceStore& prefs, std::string_view key, const nlohmann::ordered_json& j);
// The same text, gathered into a batch that commits with other keys.
void Save(engine::PreferenceBatch& batch, std::string_view key, const nlohmann::ordered_json& j);

// Internals of Load, shared by every record type.
bool ReadJson(engine::PreferenceStore& prefs, std::string_view key, nlohmann::json& out);
// `then` says what follows in the warning.
void SetAside(engine::PreferenceStore& prefs, std::string_view key, const std::string& why,
              std::string_view then = "a fresh record starts");

template <class Parse>
bool Load(engine::PreferenceStore& prefs, std::string_view key, Parse&& parse) {
  nlohmann::json j;
  if (!ReadJson(prefs, key, j)) return false;
  if (!parse(j)) {
    SetAside(prefs, key, "it does not have the record's shape");
    return false;
  }
  return true;
}

// Field readers for `parse`: a missing member keeps the default (0 or false); a member of the
// wrong type makes the record invalid.
bool Field(const nlohmann::json& j, const char* name, int& out);
bool Field(const nlohmann::json& j, const char* name, long long& out);
bool Field(const nlohmann::json& j, const char* name, bool& out);

}  // namespace stored
