// The SDL2 backend of window.h.
#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/desktop/window.h"

#include "app/desktop/gl_api.h"

namespace desktop {
namespace {

using B = voxel::PadButton;
// The one table behind both pad paths: PollEvent uses it to note taps, ReadPad to read held
// buttons, so a row added here reaches both. Buttons without a row are ignored.
constexpr struct {
  SDL_GameControllerButton button;
  B pad;
} kPadButtons[] = {{SDL_CONTROLLER_BUTTON_A, B::A},
                   {SDL_CONTROLLER_BUTTON_B, B::B},
                   {SDL_CONTROLLER_BUTTON_X, B::X},
                   {SDL_CONTROLLER_BUTTON_Y, B::Y},
                   {SDL_CONTROLLER_BUTTON_BACK, B::Back},
                   {SDL_CONTROLLER_BUTTON_START, B::Start},
                   {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, B::LeftShoulder},
                   {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, B::RightShoulder},
                   {SDL_CONTROLLER_BUTTON_DPAD_UP, B::DpadUp},
                   {SDL_CONTROLLER_BUTTON_DPAD_DOWN, B::DpadDown},
                   {SDL_CONTROLLER_BUTTON_DPAD_LEFT, B::DpadLeft},
                   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, B::DpadRight}};

}  // namespace

// Owns the SDL handles and the subsystem references. Open creates it only after the video system
// has started, so the destructor's video quit always pairs with a successful init.
struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool vsync = false;
  bool fullscreen = false;
  bool captured = false;
  bool pads = false;                  // the game controller system started
  SDL_GameController* pad = nullptr;  // the controller in use: the first one plugged in
  uint32_t padPressed = 0;            // bit per PadButton pressed since the last ReadPad

  // Runs for half-opened windows too, hence the tests on each handle. The order matters: the
  // controller closes before its subsystem stops, the context goes before its window, and the
  // video system they live in goes last.
  ~Impl() {
    if (pad) SDL_GameControllerClose(pad);
    if (pads) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // Plugged in: used when no other is. Pulled out: the next one still plugged in takes over.
  void PadAdded(int deviceIndex) {
    // Takes a device index, which is a position in SDL's current list and shifts as devices come
    // and go. A failed open leaves `pad` null, so a later device can still be taken.
    if (!pad && SDL_IsGameController(deviceIndex)) pad = SDL_GameControllerOpen(deviceIndex);
  }
  // Takes an instance id, which stays with a device while it is plugged in, unlike the index
  // PadAdded wants. Removal of a controller that is not in use changes nothing.
  void PadRemoved(SDL_JoystickID id) {
    if (!pad || SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) != id) return;
    SDL_GameControllerClose(pad);
    pad = nullptr;
    // `pad` is null here, so PadAdded accepts the first index that is a game controller and opens;
    // the loop condition then ends the search.
    for (int i = 0; i < SDL_NumJoysticks() && !pad; ++i)
      PadAdded(i);
  }
  // Window coordinates to drawable pixels (they differ on high-density displays).
  void ToPixels(float& x, float& y) const {
    // A pure scale with no offset, so it serves relative motion as well as positions. With a
    // 1280x720 window and a 2560x1440 drawable, (100, 50) becomes (200, 100). The starting values
    // of 1 and the tests below keep a zero window size, as a minimised window may have, out of the
    // division.
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    x *= static_cast<float>(dw) / (ww > 0 ? ww : 1);
    y *= static_cast<float>(dh) / (wh > 0 ? wh : 1);
  }
};

namespace {

// Adapts SDL's untyped pointer to the type gl::Load expects. Lookups need a current context on
// some platforms, so Open passes this on only after creating one.
gl::Proc LoadProc(const char* name) {
  return reinterpret_cast<gl::Proc>(SDL_GL_GetProcAddress(name));
}

// Looks a key up by the character it produces on the user's layout. The overload taking an
// SDL_Keysym tries the physical place first and comes here for what is left, such as T, back-quote
// and the function keys.
Key KeyOf(SDL_Keycode code) {
  static constexpr struct {
    SDL_Keycode code;
    Key key;
  } kKeys[] = {{SDLK_F2, Key::F2},
               {SDLK_F3, Key::F3},
               {SDLK_F11, Key::F11},
               {SDLK_ESCAPE, Key::Escape},
               {SDLK_RETURN, Key::Return},
               {SDLK_KP_ENTER, Key::Return},
               {SDLK_BACKSPACE, Key::Backspace},
               {SDLK_TAB, Key::Tab},
               {SDLK_BACKQUOTE, Key::BackQuote},
               {SDLK_t, Key::T},
               {SDLK_m, Key::M},
               {SDLK_SPACE, Key::Space},
               {SDLK_LSHIFT, Key::Shift},
               {SDLK_RSHIFT, Key::Shift},
               {SDLK_w, Key::W},
               {SDLK_a, Key::A},
               {SDLK_s, Key::S},
               {SDLK_d, Key::D},
               {SDLK_q, Key::Q},
               {SDLK_e, Key::E}};
  for (const auto& k : kKeys)
    if (k.code == code) return k.key;
  // SDL's digit keycodes are consecutive, as are Digit1 to Digit9 in Key, so the offset carries
  // over: SDLK_4 - SDLK_1 is 3, and Digit1 + 3 is Digit4. Reordering the digits in Key would break
  // this. Zero and the keypad digits fall through to Other.
  if (code >= SDLK_1 && code <= SDLK_9) {
    return static_cast<Key>(static_cast<int>(Key::Digit1) + (code - SDLK_1));
  }
  return Key::Other;
}

// Movement and the item digits by their place, so they sit under the fingers on any layout.
Key KeyOf(const SDL_Keysym& sym) {
  static constexpr struct {
    SDL_Scancode code;
    Key key;
  } kPlaces[] = {{SDL_SCANCODE_W, Key::W}, {SDL_SCANCODE_A, Key::A}, {SDL_SCANCODE_S, Key::S},
                 {SDL_SCANCODE_D, Key::D}, {SDL_SCANCODE_Q, Key::Q}, {SDL_SCANCODE_E, Key::E}};
  for (const auto& k : kPlaces)
    if (k.code == sym.scancode) return k.key;
  // On a French layout the unshifted top row types punctuation, so keycodes would miss the digits;
  // the scancodes still say 1 to 9. SDL places 0 after 9, so it stays outside this range.
  if (sym.scancode >= SDL_SCANCODE_1 && sym.scancode <= SDL_SCANCODE_9) {
    return static_cast<Key>(static_cast<int>(Key::Digit1) + (sym.scancode - SDL_SCANCODE_1));
  }
  return KeyOf(sym.sym);
}

// The key bindings' name of a key, by its place.
void BindingName(SDL_Scancode code, char (&out)[8]) {
  // An empty name marks a key that cannot be bound, and stays in place unless a branch below
  // matches.
  out[0] = 0;
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
    out[0] = static_cast<char>('A' + (code - SDL_SCANCODE_A));
    out[1] = 0;
  } else if (code == SDL_SCANCODE_SPACE) {
    // Six bytes take the terminating zero along; both names fit the eight-byte buffer.
    std::memcpy(out, "Space", 6);
  } else if (code == SDL_SCANCODE_LSHIFT || code == SDL_SCANCODE_RSHIFT) {
    std::memcpy(out, "Shift", 6);
  }
}

// The window events the front end cares about; false for the others.
bool WindowEventKind(Uint8 event, InputEvent::Kind& out) {
  using K = InputEvent::Kind;
  // SIZE_CHANGED is used rather than SDL's RESIZED because it also follows size changes made by
  // the program, such as SetSize. Closing the last window normally raises SDL_QUIT as well, so a
  // caller can receive Quit twice.
  static constexpr struct {
    Uint8 event;
    K kind;
  } kEvents[] = {{SDL_WINDOWEVENT_CLOSE, K::Quit},
                 {SDL_WINDOWEVENT_SIZE_CHANGED, K::Resized},
                 {SDL_WINDOWEVENT_FOCUS_GAINED, K::FocusGained},
                 {SDL_WINDOWEVENT_FOCUS_LOST, K::FocusLost},
                 {SDL_WINDOWEVENT_MINIMIZED, K::Minimised},
                 {SDL_WINDOWEVENT_RESTORED, K::Restored}};
  for (const auto& e : kEvents)
    if (e.event == event) {
      out = e.kind;
      return true;
    }
  return false;
}

// The GL driver holds what it allocates through its own globals, and it is unloaded with the
// last window; the leak checker then finds those blocks unreachable and reports them. Under it
// the libraries loaded so far (the driver's among them) stay until the program ends.
#if defined(__SANITIZE_ADDRESS__)
#define QUARRIMO_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARRIMO_LEAK_CHECKED 1
#endif
#endif
// Has to run after the context is created, when the driver's libraries are loaded, and before the
// window can be destroyed. Without the address sanitizer it does nothing.
void KeepLibrariesForTheLeakChecker() {
#ifdef QUARRIMO_LEAK_CHECKED
  std::vector<std::string> loaded;
  // The names are copied first so that dlopen runs after the walk, not inside the callback while
  // the loader is going through its list. The main program reports an empty name and is skipped;
  // returning 0 keeps the walk going.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* names) {
        if (info->dlpi_name && *info->dlpi_name)
          static_cast<std::vector<std::string>*>(names)->push_back(info->dlpi_name);
        return 0;
      },
      &loaded);
  for (const std::string& name : loaded)
    dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

bool NonEmpty(const char* s) {
  return s && *s;
}

}  // namespace

// Looks only at the environment, so it can be called before SDL starts. It makes no connection:
// Open can still fail after this returned true. A variable set to an empty string counts as unset.
bool DisplayAvailable() {
  return NonEmpty(std::getenv("SDL_VIDEODRIVER")) || NonEmpty(std::getenv("DISPLAY")) ||
         NonEmpty(std::getenv("WAYLAND_DISPLAY"));
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here and not in the header because unique_ptr needs the complete Impl to delete it.
Window::~Window() = default;

// Each step depends on the one before: video system, driver check, GL attributes, window, context,
// GL functions, swap interval. A failing step fills `error` and returns null, and leaving the
// function then destroys `impl`, which releases whatever was already opened.
std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
  // The offscreen driver renders through EGL with no display; the dummy one has no GL at all.
  if (options.offscreen)
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  // The driver is chosen during this call, so the hint must be set before it. Override priority
  // makes it win over SDL_VIDEODRIVER.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start the video system: ") + SDL_GetError();
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  // Without controller support the game plays on with the keyboard and the mouse.
  impl->pads = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  // SDL falls back to its invisible drivers when the display cannot be reached; a window
  // nobody sees is only wanted when asked for.
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  // An invisible driver passes only if the variable names exactly that one. With the variable
  // unset, a fallback to "offscreen" is an error; with SDL_VIDEODRIVER=offscreen it is accepted.
  const char* named = std::getenv("SDL_VIDEODRIVER");
  if (!options.offscreen && (driver == "offscreen" || driver == "dummy") &&
      !(named && driver == named)) {
    error = "no display could be reached";
    return nullptr;
  }
  // Attributes must be set before the window is created, since SDL picks the window's pixel format
  // from them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      options.openGlEs ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, options.openGlEs ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // High-DPI permission lets the drawable be larger than the window, which is why pointer
  // positions go through ToPixels.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
  if (!impl->window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  // Creating the context also makes it current, which gl::Load and the swap interval calls below
  // rely on.
  impl->context = SDL_GL_CreateContext(impl->window);
  if (!impl->context) {
    error = std::string("cannot create an OpenGL ") + (options.openGlEs ? "ES 3.0" : "3.3 core") +
            " context: " + SDL_GetError();
    return nullptr;
  }
  KeepLibrariesForTheLeakChecker();
  std::string missing;
  if (!gl::Load(LoadProc, missing)) {
    error = "the OpenGL driver lacks " + missing;
    return nullptr;
  }
  // The offscreen driver accepts a swap interval but never waits for one.
  impl->vsync = options.vsync && driver != "offscreen" && SDL_GL_SetSwapInterval(1) == 0 &&
                SDL_GL_GetSwapInterval() == 1;
  // Whenever waiting is not confirmed, the interval is set to 0 explicitly, because a driver's
  // default may be to wait. VsyncActive thus reports the outcome, not the request.
  if (!impl->vsync) SDL_GL_SetSwapInterval(0);
  // SDL starts with text input on; only the console wants it, and its events would otherwise
  // follow every key.
  SDL_StopTextInput();
  // The constructor is private, so make_unique cannot reach it.
  return std::unique_ptr<Window>(new Window(std::move(impl)));
}

// Loops until an event translates into an InputEvent, swallowing the rest. Controller events are
// consumed here without being returned, so ReadPad finds a pad and its taps only if the queue is
// drained regularly.
bool Window::PollEvent(InputEvent& out) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // Clears what a previous or skipped event left, so fields a case does not set hold their
    // defaults.
    out = InputEvent{};
    switch (e.type) {
      case SDL_QUIT:
        out.kind = InputEvent::Kind::Quit;
        return true;
      case SDL_WINDOWEVENT:
        if (WindowEventKind(e.window.event, out.kind)) return true;
        // Inside the switch, `continue` moves on to the next SDL event; it does not return to the
        // caller.
        continue;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) continue;  // a touch: it comes as one below
        out.kind = InputEvent::Kind::PointerMove;
        out.x = static_cast<float>(e.motion.x);
        out.y = static_cast<float>(e.motion.y);
        out.dx = static_cast<float>(e.motion.xrel);
        out.dy = static_cast<float>(e.motion.yrel);
        impl_->ToPixels(out.x, out.y);
        impl_->ToPixels(out.dx, out.dy);
        return true;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) continue;
        out.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::PointerDown
                                                 : InputEvent::Kind::PointerUp;
        out.x = static_cast<float>(e.button.x);
        out.y = static_cast<float>(e.button.y);
        out.button = e.button.button;
        impl_->ToPixels(out.x, out.y);
        return true;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        out.kind = e.type == SDL_FINGERDOWN     ? InputEvent::Kind::TouchDown
                   : e.type == SDL_FINGERMOTION ? InputEvent::Kind::TouchMove
                                                : InputEvent::Kind::TouchUp;
        out.finger = static_cast<int>(e.tfinger.fingerId);
        // SDL's timestamp is in milliseconds: 1500 becomes 1.5.
        out.seconds = e.tfinger.timestamp / 1000.0;
        // Normalised positions scale straight to the drawable, without ToPixels: 0.5 across 2560
        // pixels is 1280.
        out.x = e.tfinger.x * static_cast<float>(DrawableWidth());  // SDL's are 0..1
        out.y = e.tfinger.y * static_cast<float>(DrawableHeight());
        return true;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        out.kind = e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
        out.key = KeyOf(e.key.keysym);
        out.repeat = e.key.repeat != 0;
        // Independent of `key`: the R key arrives as Key::Other but still carries the name "R".
        BindingName(e.key.keysym.scancode, out.keyName);
        return true;
      case SDL_MOUSEWHEEL:
        out.kind = InputEvent::Kind::Wheel;
        // A flipped direction, as with natural scrolling, reverses SDL's sign; negating it keeps
        // positive away from the user.
        out.dy = static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y
                                                                                : e.wheel.y);
        return true;
      case SDL_TEXTINPUT:
        out.kind = InputEvent::Kind::Text;
        static_assert(sizeof(out.text) >= sizeof(e.text.text));
        std::memcpy(out.text, e.text.text, sizeof(e.text.text));
        out.text[sizeof(out.text) - 1] = 0;
        return true;
      case SDL_CONTROLLERBUTTONDOWN:
        // Presses from any controller other than the one in use are dropped.
        if (impl_->pad &&
            e.cbutton.which == SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(impl_->pad))) {
          for (const auto& b : kPadButtons)
            if (b.button == e.cbutton.button) impl_->padPressed |= 1u << uint32_t(b.pad);
        }
        continue;
      case SDL_CONTROLLERDEVICEADDED:
        impl_->PadAdded(e.cdevice.which);
        continue;
      case SDL_CONTROLLERDEVICEREMOVED:
        impl_->PadRemoved(e.cdevice.which);
        continue;
      default:
        continue;
    }
  }
  return false;
}

void Window::Present() {
  SDL_GL_SwapWindow(impl_->window);
}

int Window::DrawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return w;
}

int Window::DrawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return h;
}

float Window::PixelDensity() const {
  int ww = 1, wh = 1, dw = 1, dh = 1;
  SDL_GetWindowSize(impl_->window, &ww, &wh);
  SDL_GL_GetDrawableSize(impl_->window, &dw, &dh);
  // Taken from the widths alone: 2560 drawable pixels over a window 1280 wide gives 2. A zero
  // width gives 1, so callers can divide by it.
  return ww > 0 && dw > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
}

void Window::ToggleFullscreen() {
  impl_->fullscreen = !impl_->fullscreen;
  // The desktop variant takes over the screen at its current resolution instead of switching the
  // display mode.
  SDL_SetWindowFullscreen(impl_->window, impl_->fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::SetSize(int width, int height) {
  SDL_SetWindowSize(impl_->window, width, height);
}

float Window::FixedRenderScale() const {
  return 0;  // the setting decides
}

bool Window::VsyncActive() const {
  return impl_->vsync;
}

void Window::CaptureMouse(bool captured) {
  // Repeating the current state is free, so a caller may set it every frame.
  if (impl_->captured == captured) return;
  impl_->captured = captured;
  // Drivers without a pointer (offscreen) refuse relative mode; the flag still says what the
  // front end asked for.
  SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
}

bool Window::MouseCaptured() const {
  return impl_->captured;
}

void Window::SetTextInput(bool on) {
  if (on) {
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
}

std::string Window::Describe() const {
  auto str = [](gl::Enum name) {
    const uint8_t* s = gl::GetString(name);
    // glGetString can return null, from which a std::string must not be built.
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return std::string(SDL_GetCurrentVideoDriver()) + " video, " + str(gl::kRenderer) + ", " +
         str(gl::kVersion);
}

// Combines the buttons held now with the taps PollEvent collected. Despite being const it empties
// that collection, so a second call in the same frame no longer sees the taps.
bool Window::ReadPad(voxel::PadState& out) const {
  out = {};
  SDL_GameController* pad = impl_->pad;
  // The attached test covers the time between pulling the controller out and PollEvent handling
  // its removal.
  if (!pad || !SDL_GameControllerGetAttached(pad)) return false;
  auto axis = [&](SDL_GameControllerAxis a) {
    // Maps 32767 to 1 and 0 to 0; a stick's extreme of -32768 lands just below -1. Triggers run
    // from 0 to 1. No dead zone is applied here.
    return static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.f;
  };
  out.connected = true;
  out.leftX = axis(SDL_CONTROLLER_AXIS_LEFTX);
  out.leftY = axis(SDL_CONTROLLER_AXIS_LEFTY);
  out.rightX = axis(SDL_CONTROLLER_AXIS_RIGHTX);
  out.rightY = axis(SDL_CONTROLLER_AXIS_RIGHTY);
  out.leftTrigger = axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
  out.rightTrigger = axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
  for (const auto& b : kPadButtons)
    out.Set(b.pad, SDL_GameControllerGetButton(pad, b.button) != 0);
  // A button pressed and released since the last read is up by now; its bit makes it count as down
  // for this one read. This relies on `buttons` using the same bit per PadButton as padPressed.
  out.buttons |= std::exchange(impl_->padPressed, 0);  // tapped between two frames
  return true;
}

}  // namespace desktop
