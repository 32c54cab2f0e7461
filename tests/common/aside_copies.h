// The set-aside copies of a stored record, as the stored-record helper keeps them.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/preference_store.h"
#include "platform/engine/set_aside.h"

namespace testing_support {

// The texts kept under "<key>.corrupt-DATE[-N]", oldest first.
inline std::vector<std::string> AsideTexts(const engine::PreferenceStore& prefs,
                                           const std::string& key) {
  std::vector<std::string> keys;
  for (const engine::PreferenceValue& v : prefs.All()) {
    if (v.key.rfind(key + ".corrupt-", 0) == 0) keys.push_back(v.key);
  }
  std::vector<std::string> texts;
  for (const std::string& k : engine::OldestFirst(keys))
    texts.push_back(prefs.GetString(k));
  return texts;
}

}  // namespace testing_support
