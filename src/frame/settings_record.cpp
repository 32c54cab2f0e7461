/*
 * Keeps the player's settings as a table of entries, each with a name, a kind and its limits, and
 * moves values between PlayerSettings, the stored JSON record, display text and the running game.
 * Load fills a local copy, repairs it, makes it current and applies it. Set, Step and
 * ResetToDefaults edit the current settings in place and end in Changed, which saves when given a
 * store and then applies. An entry's name ties everything together: it is the JSON key, the name
 * Set looks up and the way to the PlayerSettings member.
 */
#include "frame/settings_record.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "frame/stored_record.h"
#include "platform/engine/log.h"
#include "platform/engine/preference_store.h"
#include "platform/engine/runtime.h"
#include "platform/engine/sound.h"
#include "platform/voxel/voxel_world.h"

namespace {

using engine::KeyAction;
using engine::PlayerSettings;
using Kind = SettingsRecord::Kind;

// KeyOf compares exactly four characters with this prefix and reads the action name from the
// fifth, so a prefix of another length needs both numbers changed there.
constexpr const char* kKeyPrefix = "key.";
// The index here is also the index into PlayerSettings::keys and into kLabels in MakeEntries, so
// the three must keep one order; the assertion below checks the count only. The names are part of
// the stored record: after a rename, an old binding is no longer found and Load treats the action
// as new.
constexpr const char* kActionNames[] = {"forward", "back",      "left",    "right",   "jump",
                                        "sink",    "inventory", "console", "settings"};
static_assert(std::size(kActionNames) == static_cast<size_t>(KeyAction::Count));

// Where each entry lives in PlayerSettings. Keys are found by their action's name.
float* FloatOf(PlayerSettings& s, std::string_view name) {
  // Every Number entry of MakeEntries needs a line here, because Assign, ValueOf and Step
  // dereference the result without testing it. The same holds for Toggle entries in BoolOf and
  // Choice entries in IntOf.
  if (name == "masterVolume") return &s.masterVolume;
  if (name == "effectsVolume") return &s.effectsVolume;
  if (name == "mouseSensitivity") return &s.mouseSensitivity;
  if (name == "fieldOfView") return &s.fieldOfView;
  if (name == "uiScale") return &s.uiScale;
  if (name == "touchSize") return &s.touchSize;
  if (name == "touchOpacity") return &s.touchOpacity;
  return nullptr;
}
bool* BoolOf(PlayerSettings& s, std::string_view name) {
  if (name == "mute") return &s.mute;
  if (name == "invertY") return &s.invertY;
  if (name == "showFrameRate") return &s.showFrameRate;
  if (name == "dynamicResolution") return &s.dynamicResolution;
  if (name == "leftHanded") return &s.leftHanded;
  return nullptr;
}
int* IntOf(PlayerSettings& s, std::string_view name) {
  if (name == "viewDistance") return &s.viewDistance;
  if (name == "timeOfDay") return &s.timeOfDay;
  return nullptr;
}

// The Time of day's values: the device clock, always day, or a day of so many minutes.
const char* TimeOfDayText(int v) {
  // The cases match the choices of timeOfDay in MakeEntries. A new choice needs its words here as
  // well, since Set joins this text into its message without testing for null.
  switch (v) {
    case 0:
      return "Clock";
    case -1:
      return "Day";
    case 10:
      return "10 min";
    case 20:
      return "20 min";
    case 40:
      return "40 min";
    case 60:
      return "60 min";
  }
  return nullptr;
}

std::string* KeyOf(PlayerSettings& s, std::string_view name) {
  // A name shorter than the prefix fails this comparison, so substr(4) below never starts past the
  // end. "key.jump" passes, matches index 4 and yields &s.keys[4].
  if (name.substr(0, 4) != kKeyPrefix) return nullptr;
  for (size_t i = 0; i < std::size(kActionNames); ++i)
    if (name.substr(4) == kActionNames[i]) return &s.keys[i];
  return nullptr;
}

SettingsRecord::Entry Number(const char* name, const char* label, double min, double max,
                             double step, bool touchOnly = false) {
  SettingsRecord::Entry e{name, label, Kind::Number, {}, {}, {}, {}, touchOnly};
  e.min = min;
  e.max = max;
  e.step = step;
  return e;
}
SettingsRecord::Entry Toggle(const char* name, const char* label, bool touchOnly = false) {
  return {name, label, Kind::Toggle, {}, {}, {}, {}, touchOnly};
}

std::vector<SettingsRecord::Entry> MakeEntries() {
  // The order of this list is the order in which Load reads the settings and ToJson writes them.
  // Keys follow the other settings, in action order.
  std::vector<SettingsRecord::Entry> list = {
      Number("masterVolume", "Master volume", 0, 1, 0.1),
      Number("effectsVolume", "Effects volume", 0, 1, 0.1),
      Toggle("mute", "Mute"),
      Number("mouseSensitivity", "Mouse sensitivity", 0.2, 3, 0.1),
      Toggle("invertY", "Invert Y"),
      Number("fieldOfView", "Field of view", 50, 100, 5),
      // Phones want 2 to 4, desktops 6 and up: the popup shows the frame cost of each.
      {"viewDistance",
       "View distance",
       Kind::Choice,
       {},
       {},
       {},
       {2, 3, 4, 6, 8, 10, 12, 14, 16},
       false},
      Number("uiScale", "UI scale", 0.75, 1.5, 0.05),
      Toggle("showFrameRate", "Show frame rate"),
      {"timeOfDay",
       "Time of day",
       Kind::Choice,
       {},
       {},
       {},
       {0, -1, 10, 20, 40, 60},
       false,
       TimeOfDayText},
      Toggle("dynamicResolution", "Dynamic resolution"),
      Number("touchSize", "Touch control size", 0.5, 2, 0.1, true),
      Number("touchOpacity", "Touch control opacity", 0.2, 1, 0.1, true),
      Toggle("leftHanded", "Left-handed controls", true),
  };
  static const char* const kLabels[] = {"Walk forward", "Walk back", "Walk left",
                                        "Walk right",   "Jump",      "Sink (flying)",
                                        "Inventory",    "Console",   "Settings"};
  // Static, so that the c_str() pointers handed to the entries stay valid after the function
  // returns.
  static std::string names[std::size(kActionNames)];
  for (size_t i = 0; i < std::size(kActionNames); ++i) {
    names[i] = std::string(kKeyPrefix) + kActionNames[i];
    list.push_back({names[i].c_str(), kLabels[i], Kind::Key, {}, {}, {}, {}, false});
  }
  return list;
}

bool InRange(const SettingsRecord::Entry& e, double v) {
  // Rejects NaN and infinities before Snap does arithmetic on the value.
  if (!std::isfinite(v)) return false;
  if (e.kind == Kind::Choice)
    return std::find(e.choices.begin(), e.choices.end(), v) != e.choices.end();
  // The small tolerance admits an end of the range that arrives with a rounding error; Snap then
  // clamps it back inside. Being off the step grid is no reason to refuse: a volume of 0.73 is
  // accepted and becomes 0.7.
  return v >= e.min - 1e-9 && v <= e.max + 1e-9;
}

// Snaps to the step grid, so repeated steps do not drift (0.30000000000000004).
double Snap(const SettingsRecord::Entry& e, double v) {
  // Without a step there is no grid, and the division below would be by zero.
  if (e.step <= 0) return v;
  // The grid starts at min, not at zero. Field of view 72 with min 50 and step 5 gives 22 / 5 =
  // 4.4, rounded to 4, so 70.
  return std::clamp(e.min + std::round((v - e.min) / e.step) * e.step, e.min, e.max);
}

// Only logs. The caller sees to it that the default is in place.
void FallBack(const SettingsRecord::Entry& e, const std::string& why) {
  engine::Log::Warning(std::string("the stored setting \"") + e.name + "\" " + why +
                       "; it falls back to its default");
}

// A stored or typed value into the settings; false when it does not fit the entry.
bool Assign(PlayerSettings& s, const SettingsRecord::Entry& e, const nlohmann::json& v) {
  // Each case tests before it writes, so a refused value leaves the setting as it was. Load relies
  // on this: its copy starts as the defaults, and a bad stored value simply leaves the default
  // there.
  switch (e.kind) {
    case Kind::Number:
      if (!v.is_number() || !InRange(e, v.get<double>())) return false;
      *FloatOf(s, e.name) = static_cast<float>(Snap(e, v.get<double>()));
      return true;
    case Kind::Choice:
      // A choice must be a JSON integer, so 8.0 is refused where 8 is accepted. The range test
      // comes before get<int>, so a number too large for an int is turned away instead of being
      // converted.
      if (!v.is_number_integer() || !InRange(e, v.get<double>())) return false;
      *IntOf(s, e.name) = v.get<int>();
      return true;
    case Kind::Toggle:
      if (!v.is_boolean()) return false;
      *BoolOf(s, e.name) = v.get<bool>();
      return true;
    // Whether another action already has the key is not looked at here; Load and Set each settle
    // that after assigning.
    case Kind::Key:
      // Empty: unbound, as a new action whose usual key the player had taken is stored.
      if (!v.is_string() ||
          (!v.get<std::string>().empty() && !SettingsRecord::IsBindableKey(v.get<std::string>())))
        return false;
      *KeyOf(s, e.name) = v.get<std::string>();
      return true;
  }
  return false;
}

nlohmann::ordered_json ValueOf(PlayerSettings& s, const SettingsRecord::Entry& e) {
  switch (e.kind) {
    case Kind::Number:
      // Stored as the popup shows it: 0.7, not 0.699999988079071.
      return std::round(double(*FloatOf(s, e.name)) * 1000) / 1000;
    case Kind::Choice:
      return *IntOf(s, e.name);
    case Kind::Toggle:
      return *BoolOf(s, e.name);
    case Kind::Key:
      return *KeyOf(s, e.name);
  }
  return nullptr;
}

// The action that already holds `key`, other than `except`; -1 when none.
int HolderOf(const PlayerSettings& s, const std::string& key, const std::string* except) {
  // An empty string never counts as shared, so several actions can be unbound at once.
  if (key.empty()) return -1;  // unbound actions share nothing
  // The exception is made by address, not by text, so `except` must point into the keys of this
  // same `s`. With several holders the lowest index is returned, which Load uses to favour earlier
  // actions.
  for (size_t i = 0; i < s.keys.size(); ++i)
    if (&s.keys[i] != except && s.keys[i] == key) return static_cast<int>(i);
  return -1;
}

}  // namespace

const std::vector<SettingsRecord::Entry>& SettingsRecord::Entries() {
  // Built on the first call and never changed after, so the pointers Find returns stay valid.
  static const std::vector<Entry> entries = MakeEntries();
  return entries;
}

const SettingsRecord::Entry* SettingsRecord::Find(std::string_view name) {
  for (const Entry& e : Entries())
    if (name == e.name) return &e;
  return nullptr;
}

bool SettingsRecord::IsBindableKey(std::string_view key) {
  // Case matters: "E" can be bound, "e" cannot.
  if (key.size() == 1) return key[0] >= 'A' && key[0] <= 'Z';
  return key == "Space" || key == "Shift";
}

void SettingsRecord::Load(engine::PreferenceStore& prefs) {
  // Work is done on a copy that starts as the defaults, so whatever the record does not supply is
  // already filled in, and the current settings are replaced only once the result is consistent.
  PlayerSettings loaded = PlayerSettings::Defaults();
  bool fellBack = false;
  stored::Load(prefs, KEY_SETTINGS, [&](const nlohmann::json& j) {
    // Refused before anything is assigned, so the copy still holds plain defaults.
    if (!j.is_object()) return false;
    std::vector<std::string*> newKeys;  // actions newer than the record
    for (const Entry& e : Entries()) {
      auto it = j.find(e.name);
      if (it == j.end()) {  // a setting newer than the record: its default
        // Remembered rather than checked now, because bindings later in the list have not been
        // read yet.
        if (e.kind == Kind::Key) newKeys.push_back(KeyOf(loaded, e.name));
        continue;
      }
      if (!Assign(loaded, e, *it)) {
        FallBack(e, "holds " + it->dump() + ", which it cannot be");
        fellBack = true;
      }
    }
    // The player's bindings stand: a new action whose usual key they use starts unbound.
    for (std::string* key : newKeys)
      if (HolderOf(loaded, *key, key) >= 0) key->clear();
    // Two actions on one key cannot both work: the later ones go back to their defaults.
    const PlayerSettings defaults = PlayerSettings::Defaults();
    for (size_t i = 0; i < loaded.keys.size(); ++i) {
      const int holder = HolderOf(loaded, loaded.keys[i], &loaded.keys[i]);
      // The earlier action keeps the key. If jump (4) and sink (5) share one, jump finds holder 5
      // and is skipped, then sink finds holder 4 and goes back to its default.
      if (holder < 0 || holder > static_cast<int>(i)) continue;
      FallBack(*Find(std::string(kKeyPrefix) + kActionNames[i]),
               "shares its key with another action");
      loaded.keys[i] = defaults.keys[i];
      fellBack = true;
    }
    return true;
  });
  // Still two on one key (a default taken by another binding): all keys go back together.
  for (size_t i = 0; i < loaded.keys.size(); ++i) {
    // This happens when an earlier action holds the restored default. Say forward is bound to
    // sink's default key and sink shared jump's: sink returns to its default at index 5, after
    // forward at index 0 was already passed.
    if (HolderOf(loaded, loaded.keys[i], &loaded.keys[i]) >= 0) {
      loaded.keys = PlayerSettings::Defaults().keys;
      break;
    }
  }
  // Must come before Save and Apply, which both read the current settings and not the copy.
  PlayerSettings::Current() = loaded;
  // Rewrites the record only when a stored value was replaced, so the same warning does not return
  // at the next load. Settings merely absent from the record cause no write.
  if (fellBack) Save(prefs);
  Apply();
}

bool SettingsRecord::Save(engine::PreferenceStore& prefs) {
  return stored::Save(prefs, KEY_SETTINGS, ToJson());
}

nlohmann::ordered_json SettingsRecord::ToJson() {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const Entry& e : Entries())
    j[e.name] = ValueOf(PlayerSettings::Current(), e);
  return j;
}

std::string SettingsRecord::Text(const Entry& e) {
  const nlohmann::ordered_json v = ValueOf(PlayerSettings::Current(), e);
  char buf[48];
  switch (e.kind) {
    case Kind::Number:
      // The form follows from the entry's limits, not its name. Touch opacity, 0.2 to 1, reads
      // like "70%"; field of view, with step 5, reads "70"; touch size goes up to 2, so it falls
      // through to a factor such as "1.3x".
      if (e.max <= 1.0 && e.min >= 0) {  // volumes and opacities in percent
        std::snprintf(buf, sizeof buf, "%d%%",
                      static_cast<int>(std::lround(v.get<double>() * 100)));
      } else if (e.step >= 1) {
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(std::lround(v.get<double>())));
      } else {
        std::snprintf(buf, sizeof buf, "%.2gx", v.get<double>());
      }
      return buf;
    case Kind::Choice:
      // An entry without words, or a value its function has none for, shows the bare number: view
      // distance 8 reads "8", while time of day -1 reads "Day".
      if (const char* words = e.choiceText ? e.choiceText(v.get<int>()) : nullptr) return words;
      return std::to_string(v.get<int>());
    case Kind::Toggle:
      return v.get<bool>() ? "On" : "Off";
    case Kind::Key:
      return v.get<std::string>();
  }
  return {};
}

std::string SettingsRecord::Set(engine::PreferenceStore* prefs, std::string_view name,
                                std::string_view value) {
  // An empty return means the value was taken; otherwise the text says why not, and nothing has
  // been changed or saved.
  const Entry* e = Find(name);
  if (!e) return "unknown setting '" + std::string(name) + "' (dump settings lists them)";
  // Starts as JSON null. An unrecognised word for a toggle leaves it so, and Assign refuses it as
  // not a boolean.
  nlohmann::json v;
  if (e->kind == Kind::Toggle) {
    if (value == "on" || value == "true" || value == "1") {
      v = true;
    } else if (value == "off" || value == "false" || value == "0") {
      v = false;
    }
  } else if (e->kind == Kind::Key) {
    v = std::string(value);
  } else {
    // With exceptions turned off, malformed text gives a discarded value, which is tested for
    // below.
    v = nlohmann::json::parse(value, nullptr, false);
  }
  PlayerSettings& s = PlayerSettings::Current();
  // Read before Assign overwrites it, since the swap below needs the old key.
  const std::string before = e->kind == Kind::Key ? *KeyOf(s, e->name) : std::string();
  if (v.is_discarded() || !Assign(s, *e, v)) {
    switch (e->kind) {
      case Kind::Number: {
        char buf[96];
        std::snprintf(buf, sizeof buf, " takes a number from %g to %g", e->min, e->max);
        return e->name + std::string(buf);
      }
      case Kind::Choice: {
        std::string list;
        for (int c : e->choices) {
          list += (list.empty() ? "" : ", ") + std::to_string(c);
          if (e->choiceText) list += std::string(" (") + e->choiceText(c) + ")";
        }
        return e->name + std::string(" takes one of ") + list;
      }
      case Kind::Toggle:
        return e->name + std::string(" takes on or off");
      case Kind::Key:
        return e->name + std::string(" takes a letter A to Z, Space or Shift");
    }
  }
  if (e->kind == Kind::Key) {
    // The two actions trade keys, so none ends up shared. If forward holds W and jump holds Space,
    // setting key.jump to W gives forward Space. If this action was unbound before, the other one
    // becomes unbound.
    std::string* mine = KeyOf(s, e->name);
    if (int other = HolderOf(s, *mine, mine); other >= 0)
      s.keys[static_cast<size_t>(other)] = before;
  }
  Changed(prefs);
  return {};
}

void SettingsRecord::Step(engine::PreferenceStore* prefs, const Entry& e, int direction) {
  PlayerSettings& s = PlayerSettings::Current();
  switch (e.kind) {
    case Kind::Number: {
      float& v = *FloatOf(s, e.name);
      // Clamped first, so a step past either end stays at the end, then snapped, so the float's
      // rounding error does not build up over repeated steps.
      v = static_cast<float>(Snap(e, std::clamp(double(v) + direction * e.step, e.min, e.max)));
      break;
    }
    case Kind::Choice: {
      int& v = *IntOf(s, e.name);
      auto it = std::find(e.choices.begin(), e.choices.end(), v);
      // Moves by position in the list, not by value: view distance 8 is at index 4, so one step up
      // gives index 5, which is 10. A value not in the list goes to the first choice, whatever the
      // direction.
      long at = it == e.choices.end() ? 0 : long(it - e.choices.begin()) + direction;
      at = std::clamp(at, 0L, long(e.choices.size()) - 1);
      v = e.choices[static_cast<size_t>(at)];
      break;
    }
    case Kind::Toggle:
      *BoolOf(s, e.name) = !*BoolOf(s, e.name);
      break;
    case Kind::Key:
      // Returns instead of breaking, so nothing is saved or applied.
      return;  // keys are bound by pressing one
  }
  Changed(prefs);
}

void SettingsRecord::ResetToDefaults(engine::PreferenceStore* prefs) {
  // Replaces the key bindings along with everything else.
  PlayerSettings::Current() = PlayerSettings::Defaults();
  Changed(prefs);
}

void SettingsRecord::Changed(engine::PreferenceStore* prefs) {
  // Having no store counts as success; only a failed Save makes this false. Apply runs either way,
  // so the change takes effect in the running game even when it could not be stored.
  lastChangeStored_ = !prefs || Save(*prefs);
  Apply();
}

void SettingsRecord::Apply() {
  const PlayerSettings& s = PlayerSettings::Current();
  // Each target is tested separately because settings can be applied while there is no world or no
  // runtime. View distance and field of view go both to the world services and to the current
  // world, so the two stay in step. Settings other than these, the volumes and mute are not passed
  // on from here.
  if (voxel::WorldServices* world = voxel::WorldServices::OfCurrent()) {
    world->viewDistance = s.viewDistance;
    world->fieldOfView = s.fieldOfView;
  }
  if (voxel::VoxelWorld* w = voxel::VoxelWorld::Current()) {
    w->SetViewDistance(s.viewDistance);
    w->camera().fovYDegrees = s.fieldOfView;
  }
  if (engine::Runtime* rt = engine::Runtime::Current()) {
    engine::SoundPlayer& sound = rt->Sound();
    sound.SetVolume(engine::SoundChannel::Master, s.masterVolume);
    sound.SetVolume(engine::SoundChannel::Effects, s.effectsVolume);
    sound.SetMuted(s.mute);
  }
}
