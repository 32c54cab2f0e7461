// The browser backend of window.h: the page's canvas with a WebGL 2 context, sized in device
// pixels (CSS size times devicePixelRatio), and the page's mouse, touch, keyboard, focus and
// visibility events and its game controllers in plain terms. Presenting is the browser's: a
// frame shows when the animation-frame callback that drew it returns.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <string_view>

#include "app/desktop/gl_api.h"
#include "app/desktop/window.h"

namespace desktop {

namespace {

constexpr const char* kCanvas = "#canvas";

// What the page's event callbacks fill in (Window::Impl is this).
struct WebWindow {
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  std::deque<InputEvent> events;
  int width = 1, height = 1;  // drawn pixels
  double ratio = 1;           // drawn pixels per CSS pixel: the device's
  bool captured = false;      // asked for
  bool locked = false;        // the page holds the pointer lock
  bool textInput = false;
  float fixedScale = 0;  // the page's address holds the render scale

  // Follows the canvas's CSS size and the device's pixel ratio; true when the drawable size
  // changed.
  bool Resize() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    ratio = emscripten_get_device_pixel_ratio();
    const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    if (w == width && h == height) return false;
    width = w;
    height = h;
    emscripten_set_canvas_element_size(kCanvas, w, h);
    return true;
  }
  void Push(const InputEvent& e) { events.push_back(e); }
};

gl::Proc LoadProc(const char* name) {
  return reinterpret_cast<gl::Proc>(emscripten_webgl_get_proc_address(name));
}

// Movement and the item digits by their place (the DOM's `code`); the console's keys by the
// character they type (its `key`).
Key KeyOf(const EmscriptenKeyboardEvent& e) {
  static constexpr struct {
    std::string_view code;
    Key key;
  } kCodes[] = {{"F2", Key::F2},
                {"F3", Key::F3},
                {"F11", Key::F11},
                {"Escape", Key::Escape},
                {"Enter", Key::Return},
                {"NumpadEnter", Key::Return},
                {"Backspace", Key::Backspace},
                {"Tab", Key::Tab},
                {"Space", Key::Space},
                {"ShiftLeft", Key::Shift},
                {"ShiftRight", Key::Shift},
                {"KeyW", Key::W},
                {"KeyA", Key::A},
                {"KeyS", Key::S},
                {"KeyD", Key::D},
                {"KeyQ", Key::Q},
                {"KeyE", Key::E}};
  const std::string_view code = e.code, key = e.key;
  if (key == "t" || key == "T") return Key::T;
  if (key == "`") return Key::BackQuote;
  for (const auto& k : kCodes)
    if (k.code == code) return k.key;
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '1' && code[5] <= '9')
    return static_cast<Key>(static_cast<int>(Key::Digit1) + (code[5] - '1'));
  return Key::Other;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* data) {
  auto& impl = *static_cast<WebWindow*>(data);
  InputEvent out;
  out.kind = type == EMSCRIPTEN_EVENT_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
  out.key = KeyOf(*e);
  out.repeat = e->repeat;
  impl.Push(out);
  // A typed character (one, not a key's name such as "Shift") while the console listens.
  const size_t len = std::strlen(e->key);
  const bool character = len > 0 && len < sizeof(out.text) &&
                         (len == 1 || (static_cast<unsigned char>(e->key[0]) & 0x80));
  if (type == EMSCRIPTEN_EVENT_KEYDOWN && impl.textInput && character && !e->ctrlKey &&
      !e->metaKey) {
    InputEvent text;
    text.kind = InputEvent::Kind::Text;
    std::memcpy(text.text, e->key, len + 1);
    impl.Push(text);
  }
  // The page keeps its own keys (reload, developer tools) but not the game's.
  return out.key != Key::Other && out.key != Key::F11;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* data) {
  auto& impl = *static_cast<WebWindow*>(data);
  InputEvent out;
  const float r = static_cast<float>(impl.ratio);
  out.x = static_cast<float>(e->targetX) * r;
  out.y = static_cast<float>(e->targetY) * r;
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    out.kind = InputEvent::Kind::PointerMove;
    // Looking turns by the device's pixels.
    out.dx = static_cast<float>(e->movementX * impl.ratio);
    out.dy = static_cast<float>(e->movementY * impl.ratio);
  } else {
    out.kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? InputEvent::Kind::PointerDown
                                                  : InputEvent::Kind::PointerUp;
    static constexpr int kButtons[] = {1, 2, 3};  // the DOM's 0 left, 1 middle, 2 right
    if (e->button > 2) return false;
    out.button = kButtons[e->button];
  }
  impl.Push(out);
  return true;
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void* data) {
  if (e->deltaY == 0) return true;
  InputEvent out;
  out.kind = InputEvent::Kind::Wheel;
  out.dy = e->deltaY < 0 ? 1.0f : -1.0f;  // the DOM's positive is towards the user
  static_cast<WebWindow*>(data)->Push(out);
  return true;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* data) {
  auto& impl = *static_cast<WebWindow*>(data);
  const float r = static_cast<float>(impl.ratio);
  const double now = emscripten_get_now() / 1000;  // as it happens, not when a frame reads it
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    InputEvent out;
    out.kind = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? InputEvent::Kind::TouchDown
               : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? InputEvent::Kind::TouchMove
                                                    : InputEvent::Kind::TouchUp;
    out.finger = static_cast<int>(t.identifier);
    out.seconds = now;
    out.x = static_cast<float>(t.targetX) * r;
    out.y = static_cast<float>(t.targetY) * r;
    impl.Push(out);
  }
  return true;  // no scrolling, zooming or emulated mouse events
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void* data) {
  InputEvent out;
  out.kind =
      type == EMSCRIPTEN_EVENT_FOCUS ? InputEvent::Kind::FocusGained : InputEvent::Kind::FocusLost;
  static_cast<WebWindow*>(data)->Push(out);
  return false;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
  InputEvent out;
  out.kind = e->hidden ? InputEvent::Kind::Minimised : InputEvent::Kind::Restored;
  static_cast<WebWindow*>(data)->Push(out);
  return false;
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* data) {
  auto& impl = *static_cast<WebWindow*>(data);
  if (impl.Resize()) {
    InputEvent out;
    out.kind = InputEvent::Kind::Resized;
    impl.Push(out);
  }
  return false;
}

EM_BOOL OnPointerLock(int, const EmscriptenPointerlockChangeEvent* e, void* data) {
  static_cast<WebWindow*>(data)->locked = e->isActive;
  return false;
}

}  // namespace

struct Window::Impl : WebWindow {};

bool DisplayAvailable() {
  return true;
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() {
  if (impl_->context) emscripten_webgl_destroy_context(impl_->context);
}

std::unique_ptr<Window> Window::Open(const WindowOptions&, std::string& error) {
  auto impl = std::make_unique<Impl>();
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = false;
  attributes.depth = true;
  attributes.antialias = false;
  impl->context = emscripten_webgl_create_context(kCanvas, &attributes);
  if (impl->context <= 0) {
    error = "this browser gives the page no WebGL 2 context";
    return nullptr;
  }
  emscripten_webgl_make_context_current(impl->context);
  std::string missing;
  if (!gl::Load(LoadProc, missing)) {
    error = "WebGL 2 lacks " + missing;
    return nullptr;
  }
  // The page's address may hold the scale (`?scale=1`: always the whole resolution).
  const double fixed = EM_ASM_DOUBLE({
    const v = parseFloat(new URLSearchParams(location.search).get("scale"));
    return v > 0 ? v : 0;
  });
  impl->fixedScale = static_cast<float>(fixed);
  impl->width = impl->height = 0;
  impl->Resize();
  WebWindow* d = impl.get();
  const char* win = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_keydown_callback(win, d, true, OnKey);
  emscripten_set_keyup_callback(win, d, true, OnKey);
  emscripten_set_mousedown_callback(kCanvas, d, true, OnMouse);
  emscripten_set_mouseup_callback(win, d, true, OnMouse);
  emscripten_set_mousemove_callback(kCanvas, d, true, OnMouse);
  emscripten_set_wheel_callback(kCanvas, d, true, OnWheel);
  emscripten_set_touchstart_callback(kCanvas, d, true, OnTouch);
  emscripten_set_touchmove_callback(kCanvas, d, true, OnTouch);
  emscripten_set_touchend_callback(kCanvas, d, true, OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, d, true, OnTouch);
  emscripten_set_focus_callback(win, d, true, OnFocus);
  emscripten_set_blur_callback(win, d, true, OnFocus);
  emscripten_set_visibilitychange_callback(d, true, OnVisibility);
  emscripten_set_resize_callback(win, d, true, OnResize);
  emscripten_set_pointerlockchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, d, true,
                                            OnPointerLock);
  return std::unique_ptr<Window>(new Window(std::move(impl)));
}

bool Window::PollEvent(InputEvent& out) {
  if (impl_->events.empty()) return false;
  out = impl_->events.front();
  impl_->events.pop_front();
  return true;
}

void Window::Present() {}  // the browser shows what the animation frame drew

int Window::DrawableWidth() const {
  return impl_->width;
}

int Window::DrawableHeight() const {
  return impl_->height;
}

float Window::PixelDensity() const {
  return static_cast<float>(impl_->ratio);
}

void Window::ToggleFullscreen() {
  EmscriptenFullscreenChangeEvent now;
  if (emscripten_get_fullscreen_status(&now) == EMSCRIPTEN_RESULT_SUCCESS && now.isFullscreen) {
    emscripten_exit_fullscreen();
  } else {
    emscripten_request_fullscreen(kCanvas, true);
  }
}

void Window::SetSize(int, int) {}  // the page decides the canvas's size

bool Window::VsyncActive() const {
  return true;  // frames come from the browser's animation frames
}

float Window::FixedRenderScale() const {
  return impl_->fixedScale;
}

void Window::CaptureMouse(bool captured) {
  if (impl_->captured == captured) return;
  impl_->captured = captured;
  // The browser grants the lock only within a click or key press: deferred until the next one.
  if (captured) {
    emscripten_request_pointerlock(kCanvas, true);
  } else {
    emscripten_exit_pointerlock();
  }
}

bool Window::MouseCaptured() const {
  // Only a granted lock: a phone never grants one, and its touches then go to the touch
  // controls, never to mouse look.
  return impl_->captured && impl_->locked;
}

void Window::SetTextInput(bool on) {
  impl_->textInput = on;
}

bool Window::ReadPad(voxel::PadState& out) const {
  // The browser's controllers are read anew each frame, so one plugged in or out mid-game is
  // seen at the next frame. The first in the standard layout is used (any other, failing that:
  // its first four axes and sixteen buttons are then a guess).
  out = {};
  if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return false;
  EmscriptenGamepadEvent pad, chosen;
  bool found = false, standard = false;
  for (int i = 0, n = emscripten_get_num_gamepads(); i < n && !standard; ++i) {
    if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected)
      continue;
    standard = std::string_view(pad.mapping) == "standard";
    if (!found || standard) chosen = pad;
    found = true;
  }
  if (!found) return false;
  auto axis = [&](int i) { return i < chosen.numAxes ? static_cast<float>(chosen.axis[i]) : 0.f; };
  auto analog = [&](int i) {
    return i < chosen.numButtons ? static_cast<float>(chosen.analogButton[i]) : 0.f;
  };
  out.connected = true;
  out.leftX = axis(0);
  out.leftY = axis(1);
  out.rightX = axis(2);
  out.rightY = axis(3);
  out.leftTrigger = analog(6);
  out.rightTrigger = analog(7);
  using B = voxel::PadButton;
  // The standard layout's button numbers.
  static constexpr struct {
    int button;
    B pad;
  } kButtons[] = {{0, B::A},
                  {1, B::B},
                  {2, B::X},
                  {3, B::Y},
                  {4, B::LeftShoulder},
                  {5, B::RightShoulder},
                  {8, B::Back},
                  {9, B::Start},
                  {12, B::DpadUp},
                  {13, B::DpadDown},
                  {14, B::DpadLeft},
                  {15, B::DpadRight}};
  for (const auto& b : kButtons)
    out.Set(b.pad, b.button < chosen.numButtons && chosen.digitalButton[b.button]);
  return true;
}

std::string Window::Describe() const {
  auto str = [](gl::Enum name) {
    const uint8_t* s = gl::GetString(name);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return "browser, " + str(gl::kRenderer) + ", " + str(gl::kVersion);
}

}  // namespace desktop
