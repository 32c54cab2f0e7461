// The player's settings kept as one stored record under "settings": read and checked at start
// (a member that is damaged or out of range falls back to its default with a warning, the
// rest is kept), written whole on every change, and published as engine::PlayerSettings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/player_settings.h"

namespace engine {
class PreferenceStore;
}

class SettingsRecord {
 public:
  static constexpr const char* KEY_SETTINGS = "settings";

  enum class Kind { Number, Choice, Toggle, Key };
  // One setting: its stored name, what the popup shows, and what it may hold.
  struct Entry {
    const char* name;   // the record's member ("key.forward" for a key binding)
    const char* label;  // shown in the settings popup
    Kind kind;
    double min = 0, max = 0, step = 0;         // Number
    std::vector<int> choices;                  // Choice
    bool touchOnly = false;                    // shown only on touch screens
    const char* (*choiceText)(int) = nullptr;  // a Choice's words for a value; null: the number
  };
  // Every setting in the order the popup lists them.
  static const std::vector<Entry>& Entries();
  static const Entry* Find(std::string_view name);

  // The keys a binding may name: letters, Space and Shift (the rest is the game's own).
  static bool IsBindableKey(std::string_view key);

  // Reads the stored record into PlayerSettings::Current(); a missing record gives defaults.
  static void Load(engine::PreferenceStore& prefs);
  // Writes PlayerSettings::Current() as the record; false when the store refused it.
  static bool Save(engine::PreferenceStore& prefs);
  // Whether the last change (Set, Step, ResetToDefaults) was stored; one that was not holds
  // until the game ends, and the settings popup says so.
  static bool LastChangeStored() { return lastChangeStored_; }
  // Sets one setting from its text ("0.5", "on", "8", "Q"), then stores and applies it.
  // Returns the error text, empty on success. A key already bound to another action swaps
  // with it, so two actions never share a key.
  static std::string Set(engine::PreferenceStore* prefs, std::string_view name,
                         std::string_view value);
  // Moves a Number or Choice one step (+1 or -1), flips a Toggle; stores and applies.
  static void Step(engine::PreferenceStore* prefs, const Entry& entry, int direction);
  // Back to the defaults, stored and applied.
  static void ResetToDefaults(engine::PreferenceStore* prefs);

  // The value as the popup and `dump settings` show it.
  static std::string Text(const Entry& entry);
  // Every setting as one JSON object, members in the table's order.
  static nlohmann::ordered_json ToJson();

  // Hands the values that the world reads once (view distance, field of view) to the current
  // runtime's world services and the running world, and the volumes and mute to the running
  // runtime's sound player; the front ends read the rest every frame. Call it again after a new
  // sound player is set.
  static void Apply();

 private:
  static void Changed(engine::PreferenceStore* prefs);
  static inline bool lastChangeStored_ = true;
};
