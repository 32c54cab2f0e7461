// The player's choices from the settings popup, as the engine's parts and the front ends read
// them. The game owns them: it loads, checks, stores and changes them; the rest only reads.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace engine {

// What the desktop keys do; the names are the settings' own ("key.forward").
enum class KeyAction : uint8_t {
  Forward,
  Back,
  Left,
  Right,
  Jump,
  Sink,  // down in flight
  Inventory,
  Console,
  Settings,
  Count,
};

#ifdef __EMSCRIPTEN__
inline constexpr bool kDynamicResolutionByDefault = true;
#else
inline constexpr bool kDynamicResolutionByDefault = false;
#endif

struct PlayerSettings {
  float masterVolume = 1;   // 0..1
  float effectsVolume = 1;  // 0..1
  bool mute = false;
  float mouseSensitivity = 1;  // times the default turn per pixel
  bool invertY = false;
  float fieldOfView = 60;  // vertical, degrees
  int viewDistance = 6;    // chunks around the player that are built and drawn
  float uiScale = 1;       // times the layout's fit to the screen
  bool showFrameRate = true;
  // The world drawn at fewer pixels while frames come too slowly: on in a phone's browser, where
  // there is often no GPU, off by default on the desktop.
  bool dynamicResolution = kDynamicResolutionByDefault;
  float touchSize = 1;        // times the touch controls' size
  float touchOpacity = 0.6f;  // 0..1
  bool leftHanded = false;    // the touch controls' sides swapped
  // What lights the world: 0 the device clock's time of day, -1 always day, N > 0 a whole day
  // in N minutes.
  int timeOfDay = 0;
  // A key name each; empty: unbound (an action newer than the player's bindings, whose usual
  // key they had given to another).
  std::array<std::string, static_cast<size_t>(KeyAction::Count)> keys;

  const std::string& Key(KeyAction action) const { return keys[static_cast<size_t>(action)]; }

  // The settings in force in this process; the defaults until the game loads the stored ones.
  // Process-wide, as the one profile open in a process is: the front ends read them every
  // frame and before a runtime exists (the window, the keys).
  static PlayerSettings& Current() {
    static PlayerSettings settings = Defaults();
    return settings;
  }
  // A fresh set: the member defaults and the usual keys.
  static PlayerSettings Defaults() {
    PlayerSettings s;
    s.keys = {"W", "S", "A", "D", "Space", "Shift", "E", "T", "O"};
    return s;
  }
};

// What the device offers, set by the front end before the first scene; a fact of the
// process's device, hence process-wide.
struct Device {
  static inline bool touchScreen = false;  // touch controls are drawn: their settings show
};

}  // namespace engine

namespace engine {

// A key binding being changed: the settings popup starts waiting for a setting, the front end
// hands over the next key pressed (its binding name, or "" for a key that cannot be bound,
// which keeps the binding), and the popup takes it. Main thread only.
class KeyCapture {
 public:
  static void Start(std::string setting) {
    waiting_ = std::move(setting);
    taken_ = false;
  }
  static void Stop() { waiting_.clear(); }
  static const std::string& WaitingFor() { return waiting_; }  // empty when not waiting
  // The front end: the key pressed while waiting.
  static void Give(std::string key) {
    key_ = std::move(key);
    taken_ = true;
  }
  // The popup: true once a key came, with its name; the wait is over then.
  static bool Take(std::string& key) {
    if (!taken_) return false;
    key = key_;
    taken_ = false;
    waiting_.clear();
    return true;
  }

 private:
  // Process-wide, as the keyboard is: the front end hands the key over with no runtime at hand.
  static inline std::string waiting_, key_;
  static inline bool taken_ = false;
};

}  // namespace engine
