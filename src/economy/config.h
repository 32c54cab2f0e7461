// Preference keys of the economy's stored records.
#pragma once

struct Config {
  static constexpr const char* KEY_ITEMS = "items_key_dict";  // the item stock, title to count
  static constexpr const char* KEY_MISSION = "mission";       // the mission progress list
};
