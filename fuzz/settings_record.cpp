// The stored settings record ("settings"), read as the game reads it at start: whatever the
// text, every setting in force is one it can hold, no two actions share a key, and what the
// game then stores reads back the same.
#include <set>
#include <string>

#include "frame/settings_record.h"
#include "fuzz_support.h"
#include "platform/engine/preference_store.h"

namespace {

void CheckInForce() {
  const nlohmann::ordered_json j = SettingsRecord::ToJson();
  std::set<std::string> keys;
  for (const SettingsRecord::Entry& e : SettingsRecord::Entries()) {
    const nlohmann::ordered_json& v = j.at(e.name);
    switch (e.kind) {
      case SettingsRecord::Kind::Number:
        FUZZ_CHECK(v.is_number() && v.get<double>() >= e.min - 1e-6 &&
                   v.get<double>() <= e.max + 1e-6);
        break;
      case SettingsRecord::Kind::Choice:
        FUZZ_CHECK(v.is_number_integer());
        FUZZ_CHECK(std::find(e.choices.begin(), e.choices.end(), v.get<int>()) != e.choices.end());
        break;
      case SettingsRecord::Kind::Toggle:
        FUZZ_CHECK(v.is_boolean());
        break;
      case SettingsRecord::Kind::Key:
        // An empty key leaves the action unbound (one newer than the record whose key is taken).
        FUZZ_CHECK(v.is_string());
        if (v.get<std::string>().empty()) break;
        FUZZ_CHECK(SettingsRecord::IsBindableKey(v.get<std::string>()));
        FUZZ_CHECK(keys.insert(v.get<std::string>()).second);
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  static const std::unique_ptr<engine::PreferenceStore> prefs =
      engine::PreferenceStore::Open(":memory:", nullptr);
  FUZZ_CHECK(prefs);
  prefs->SetString(SettingsRecord::KEY_SETTINGS,
                   std::string(reinterpret_cast<const char*>(data), size));
  SettingsRecord::Load(*prefs);
  CheckInForce();
  const nlohmann::ordered_json inForce = SettingsRecord::ToJson();
  SettingsRecord::Save(*prefs);
  SettingsRecord::Load(*prefs);
  FUZZ_CHECK(SettingsRecord::ToJson() == inForce);
  return 0;
}
