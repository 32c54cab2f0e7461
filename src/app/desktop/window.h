// The window and input backend: one window with an OpenGL context, and its events in plain
// terms. window_sdl.cpp implements it with SDL2; another backend replaces that one file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/voxel/pad_controller.h"

namespace desktop {

// Keys by their place on a US layout (W A S D stay where they are on any layout), except the
// console's T and back-quote, which follow the character.
enum class Key : uint8_t {
  Other,
  F2,
  F3,
  F11,
  Escape,
  Return,
  Backspace,
  Tab,
  BackQuote,
  W,
  A,
  S,
  D,
  Q,
  E,
  T,
  Space,
  Shift,
  Digit1,  // Digit1 + n - 1 is digit n, 1..9
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  M,
};

struct InputEvent {
  enum class Kind : uint8_t {
    Quit,         // the window was closed
    Resized,      // the drawable size changed
    FocusGained,  // keyboard focus came to the window
    FocusLost,
    Minimised,
    Restored,
    PointerMove,  // x, y: drawable pixels, origin top-left; dx, dy: relative motion
    PointerDown,  // button 1 left, 2 middle, 3 right
    PointerUp,
    KeyDown,
    KeyUp,
    Wheel,      // dy: notches, positive away from the user
    Text,       // text: UTF-8 typed while text input is on
    TouchDown,  // finger: the touch's id while it lasts; x, y: drawable pixels
    TouchMove,
    TouchUp,  // also when the system cancels the touch
  };
  Kind kind = Kind::Quit;
  float x = 0, y = 0, dx = 0, dy = 0;
  int button = 0;
  int finger = 0;
  double seconds = 0;  // touches: when it happened, on a clock of the backend's own
  Key key = Key::Other;
  bool repeat = false;  // a held key's automatic repeat
  // A key's name for the key bindings, by its place on a US layout: "A" to "Z", "Space",
  // "Shift"; empty for the keys that cannot be bound.
  char keyName[8] = {};
  char text[32] = {};  // zero-terminated
};

struct WindowOptions {
  std::string title = "Quarrimo";
  int width = 1280, height = 720;  // window size in screen coordinates
  bool offscreen = false;          // render without a display
  bool vsync = true;
  bool resizable = true;
#ifdef __EMSCRIPTEN__
  bool openGlEs = true;  // the browser's WebGL 2 is OpenGL ES 3.0
#else
  bool openGlEs = false;  // an OpenGL ES 3.0 context instead, as phones and browsers have
#endif
};

class Window {
 public:
  // Opens the window with a current OpenGL 3.3 core (or ES 3.0) context and loads the GL
  // functions.
  // Null, with `error` saying why, when that fails.
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool PollEvent(InputEvent& out);  // false once the queue is empty
  void Present();                   // shows the frame drawn since the last call
  int DrawableWidth() const;        // pixels
  int DrawableHeight() const;
  float PixelDensity() const;  // drawable pixels per point (a browser's CSS pixel)
  // The render scale the world must keep whatever the frame rate (a browser page's address
  // holds it: `?scale=1`), 0 where none is asked for.
  float FixedRenderScale() const;
  void ToggleFullscreen();
  void SetSize(int width, int height);  // window size; drawable size follows
  bool VsyncActive() const;             // presenting waits for the display
  // Hides the pointer and reports only relative motion while set (mouse look).
  void CaptureMouse(bool captured);
  bool MouseCaptured() const;
  // Delivers typed text as Text events while set; keys still arrive as KeyDown.
  void SetTextInput(bool on);
  std::string Describe() const;  // driver, GL renderer and version, for the log
  // The game controller in use (the first plugged in; another takes over when it is pulled
  // out). False, with a disconnected state, when there is none.
  bool ReadPad(voxel::PadState& out) const;

 private:
  struct Impl;
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// True when a window can be shown: a display is there, or a video driver was named.
bool DisplayAvailable();

}  // namespace desktop
