/*
 * Turns key, pointer, text and pad input into the player's movement and into calls on the world,
 * the HUD and the popups. Handle takes events one by one and records which keys and actions are
 * down; Update then combines that record with the pad and writes the player's movement fields.
 * Playing decides for both whether input reaches the world or is left to an ad, a popup, the
 * console or a free cursor. Item, building, console, HUD and button calls run inside
 * runtime.Input, while movement and view angles are written directly.
 */
#include "app/desktop/play_controls.h"

#include "app/desktop/platform_screen.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/player_settings.h"
#include "platform/engine/registry.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scene.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/text_field.h"
#include "platform/engine/ui/ui_events.h"
#include "platform/engine/ui/ui_layout.h"
#include "platform/voxel/default_world_ui.h"
#include "platform/voxel/item_definition.h"
#include "platform/voxel/world_ui.h"
#include "platform/voxel/world_view.h"

namespace desktop {
namespace {

// Only direct children of a root named "Popups" count, so opening a popup means activating such a
// child.
bool PopupIn(const engine::Scene& scene) {
  for (const auto& root : scene.roots) {
    if (root->Name() != "Popups") continue;
    for (size_t i = 0; i < root->ChildCount(); ++i)
      if (root->Child(i)->IsActive()) return true;
  }
  return false;
}

// Drops the last UTF-8 character.
void PopCharacter(std::string& s) {
  // Bytes of the form 10xxxxxx go until the byte that starts the character has gone too: for C3
  // A9, A9 is dropped and the loop goes on, then C3 is dropped and it ends. An empty string is
  // left as it is.
  while (!s.empty()) {
    const auto c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) return;  // not a continuation byte: the character's start
  }
}

// The binding name of the event's key; events made without one (tests) name their Key.
std::string_view BindingName(const InputEvent& e) {
  if (e.keyName[0]) return e.keyName;
  switch (e.key) {
    case Key::W:
      return "W";
    case Key::A:
      return "A";
    case Key::S:
      return "S";
    case Key::D:
      return "D";
    case Key::Q:
      return "Q";
    case Key::E:
      return "E";
    case Key::T:
      return "T";
    case Key::Space:
      return "Space";
    case Key::Shift:
      return "Shift";
    default:
      // An empty name stands for a key that cannot be bound; ActionOf and the key capture in OnKey
      // both depend on that.
      return {};
  }
}

// The action the player bound to the event's key, if any.
std::optional<engine::KeyAction> ActionOf(const InputEvent& e) {
  const std::string_view name = BindingName(e);
  // Without this test an empty name would match an action whose own key entry is empty.
  if (name.empty()) return std::nullopt;
  const engine::PlayerSettings& s = engine::PlayerSettings::Current();
  // An entry's position in the settings is its KeyAction value, so the two orders must agree. If
  // two actions share a key, the first one wins.
  for (size_t i = 0; i < s.keys.size(); ++i)
    if (s.keys[i] == name) return static_cast<engine::KeyAction>(i);
  return std::nullopt;
}

// The action's value is its bit number, so values have to stay below 32.
uint32_t Bit(engine::KeyAction a) {
  return 1u << static_cast<uint32_t>(a);
}

}  // namespace

// The kept scene is searched as well, since a popup there blocks play just as one in the active
// scene does.
bool PopupOpen(engine::Runtime& runtime) {
  return PopupIn(runtime.ActiveScene()) || PopupIn(runtime.KeptScene());
}

bool CallHudMethod(engine::Runtime& runtime, std::string_view method) {
  voxel::WorldUi* ui = voxel::WorldUi::Current();
  if (!ui) return false;
  // typeid of the object itself gives its actual class, so a method registered on a derived HUD
  // can be found by name. No HUD, an unregistered class or an unknown method gives false, and the
  // key then counts as unused.
  const engine::TypeInfo* type = engine::Registry::Get().Find(std::type_index(typeid(*ui)));
  const engine::MethodInfo* m = type ? type->FindMethod(method) : nullptr;
  if (!m) return false;
  runtime.Input([&] { m->call(*ui); });
  return true;
}

bool PlayControls::ConsoleOpen() const {
  const voxel::DefaultWorldUi* ui = voxel::DefaultWorldUi::Current();
  return ui && ui->ConsoleOpen();
}

// The single test for whether input belongs to the world; it also decides, through Update, whether
// the mouse is captured.
bool PlayControls::Playing(const Scene& scene) const {
  return scene.world && !scene.adShowing && !freeCursor_ && !ConsoleOpen() &&
         !PopupOpen(scene.runtime);
}

bool PlayControls::Recapture(const Scene& scene) {
  if (!freeCursor_) return false;
  // Cleared before the test, because Playing is false as long as the cursor is free; it is set
  // again if an ad, a popup or the console still stands in the way. The capture itself follows in
  // Update.
  freeCursor_ = false;
  if (Playing(scene)) return true;
  freeCursor_ = true;  // something else holds the pointer
  return false;
}

void PlayControls::Update(const Scene& scene, Window& window) {
  // Holds the actions pressed since the last update, so a key that went down and up between two
  // updates still counts once. It is emptied even when not playing, or an old press would take
  // effect on the return to play.
  const uint32_t latched = std::exchange(latched_, 0);
  const bool playing = Playing(scene);
  window.CaptureMouse(playing);
  // Typed text arrives while a field has the focus (the console turns it on and off itself).
  if (const bool typing = engine::TextField::Focused() != nullptr; typing != typing_) {
    typing_ = typing;
    // While the console is open it owns text input, so a change of focus is noted but does not
    // switch it.
    if (!ConsoleOpen()) window.SetTextInput(typing);
  }
  voxel::PadState state;
  window.ReadPad(state);
  const engine::PlayerSettings& settings = engine::PlayerSettings::Current();
  // The pad is read before any early return, since its actions also drive popups when there is no
  // world. Sensitivity and inversion go in here, so the angles that come out are used as they are.
  const voxel::PadActions pad = pad_.Update(state, scene.runtime.Time().unscaledDeltaTime,
                                            settings.mouseSensitivity, settings.invertY);
  if (!playing && !scene.adShowing && PopupOpen(scene.runtime)) PadOverPopup(scene, pad);
  if (!scene.world) return;
  voxel::Player& player = scene.world->player();
  if (!playing) {
    // The player keeps the last input written, so it is zeroed here; otherwise a popup opened
    // while walking would leave the player walking.
    player.moveInput = {};
    player.jump = player.sink = false;
    return;
  }
  using A = engine::KeyAction;
  auto down = [&](A a) { return Held(a) || ((latched >> static_cast<uint32_t>(a)) & 1u); };
  // Opposite keys cancel out, and keys and stick add up before the clamp: Right held with the
  // stick at 0.5 gives 1.5, cut to 1.
  player.moveInput = {
      std::clamp(float(down(A::Right)) - float(down(A::Left)) + pad.move.x, -1.f, 1.f),
      std::clamp(float(down(A::Forward)) - float(down(A::Back)) + pad.move.y, -1.f, 1.f)};
  player.jump = down(A::Jump) || pad.jump;
  player.sink = down(A::Sink) || pad.sink;
  PadInPlay(scene, pad);
  // The engine reads the aspect when it projects the placement preview onto the screen.
  scene.world->camera().aspect =
      float(std::max(window.DrawableWidth(), 1)) / float(std::max(window.DrawableHeight(), 1));
}

// Returns whether the event was used up here; false leaves it to the caller.
bool PlayControls::Handle(const InputEvent& e, const Scene& scene, Window& window) {
  using K = InputEvent::Kind;
  // Releases are taken before any other test, so a key let go under a popup, an ad or the console
  // does not stay down.
  if (e.kind == K::KeyUp) {
    held_ &= ~(1u << static_cast<uint32_t>(e.key));
    if (const auto action = ActionOf(e)) actions_ &= ~Bit(*action);
    return false;
  }
  if (e.kind == K::KeyDown) return OnKey(e, scene, window);
  if (e.kind == K::Text) {
    // A focused field comes before the console's own line.
    if (engine::TextField* field = engine::TextField::Focused()) {
      scene.runtime.Input([&] { field->Type(e.text); });
      return true;
    }
    if (!ConsoleOpen()) return false;
    for (const char* c = e.text; *c && line_.size() < kMaxLine; ++c)
      if (*c != '`') line_.push_back(*c);  // the key that closes the console
    return true;
  }
  // Everything below dereferences the world.
  if (!scene.world) return false;
  const bool playing = Playing(scene);
  switch (e.kind) {
    case K::PointerMove:
      // Update does the capturing, so play can already be on while the pointer is still free; such
      // moves must not turn the view.
      if (!playing || !window.MouseCaptured()) return false;
      {
        const engine::PlayerSettings& settings = engine::PlayerSettings::Current();
        Look(scene, e.dx, e.dy * (settings.invertY ? -1.f : 1.f),
             kDegreesPerPixel * settings.mouseSensitivity);
      }
      return true;
    case K::PointerDown:
      if (playing && window.MouseCaptured()) {
        Act(scene, e.button);
        return true;
      }
      return false;
    case K::PointerUp:
      return playing && window.MouseCaptured();
    case K::Wheel:
      // Wheel up goes to the previous item and wheel down to the next.
      if (playing && e.dy != 0) SelectRelative(scene.runtime, *scene.world, e.dy > 0 ? -1 : 1);
      return playing;
    default:
      return false;
  }
}

// The order of the tests is the order of precedence: F3, the console, a focused field, a key being
// bound, mute, and only then the world's keys. Each earlier owner swallows the key, so typing a
// letter does not also trigger the action bound to it.
bool PlayControls::OnKey(const InputEvent& e, const Scene& scene, Window& window) {
  if (e.key == Key::F3 && !e.repeat) {
    debug_ = !debug_;
    return true;
  }
  if (ConsoleOpen()) return OnConsoleKey(e, scene, window);
  // A field being typed into takes the keyboard; Return or Escape ends the typing.
  if (engine::TextField* field = engine::TextField::Focused()) {
    if (e.key == Key::Backspace) scene.runtime.Input([&] { field->Erase(); });
    if (e.key == Key::Return || e.key == Key::Escape) engine::TextField::Unfocus();
    return true;
  }
  // The settings popup waits for a key to bind: this one (or none, for a key that cannot be).
  if (!engine::KeyCapture::WaitingFor().empty()) {
    // Repeats are swallowed without being given, so a key still held from before is not taken as
    // the choice.
    if (!e.repeat) engine::KeyCapture::Give(std::string(BindingName(e)));
    return true;
  }
  if (e.key == Key::M && !e.repeat && !ActionOf(e)) {  // unless M was bound to an action
    const bool mute = !scene.runtime.Sound().Muted();
    // With a platform the game applies and stores the change itself; without one the sound is
    // switched directly.
    if (scene.platform) {
      scene.platform->SetMuted(mute);
    } else {
      scene.runtime.Sound().SetMuted(mute);
    }
    return true;
  }
  // Each key's bit is its enum value, which must stay below 32. Key::Other gets none, as it does
  // not tell one key from another.
  if (e.key != Key::Other) held_ |= 1u << static_cast<uint32_t>(e.key);
  const std::optional<engine::KeyAction> action = ActionOf(e);
  // The held bit goes at the release, while the latched one lasts until the next Update even if
  // the key is up by then.
  if (action) actions_ |= Bit(*action), latched_ |= Bit(*action);
  // Under an ad the key counts as used, so nothing behind the ad reacts to it; with no world, or
  // for a repeat, it is passed on.
  if (!scene.world || scene.adShowing || e.repeat) return scene.adShowing;
  if (e.key == Key::Tab) {
    freeCursor_ = !freeCursor_;
    return true;
  }
  if (PopupOpen(scene.runtime)) return false;
  voxel::WorldControls& world = *scene.world;
  using A = engine::KeyAction;
  if (e.key == Key::Escape) return CallHudMethod(scene.runtime, "OnPause");
  if (action == A::Inventory) return CallHudMethod(scene.runtime, "OnInventory");
  if (action == A::Settings) return CallHudMethod(scene.runtime, "OnSettings");
  if (action == A::Console || e.key == Key::BackQuote) {
    if (voxel::DefaultWorldUi* ui = voxel::DefaultWorldUi::Current()) {
      scene.runtime.Input([&] { ui->ToggleConsole(); });
      line_.clear();
      // Forgets the keys that are down, so the player does not walk on from them once the console
      // closes.
      held_ = actions_ = 0;
      // Text input is switched on here and off in OnConsoleKey, because Update leaves it alone
      // while the console is open.
      window.SetTextInput(true);
      return true;
    }
    return false;
  }
  if (e.key >= Key::Digit1 && e.key <= Key::Digit9) {
    // A digit picks a slot of the bar, which shows a window of the list.
    const int slot = static_cast<int>(e.key) - static_cast<int>(Key::Digit1);
    const voxel::WorldUi* bar = voxel::WorldUi::Current();
    // The third digit is slot 2, which the HUD maps to an index in the item list; without a HUD
    // the slot is the index. A slot with no item behind it selects nothing, but the key still
    // counts as used.
    const int index = bar ? bar->ItemInSlot(slot) : slot;
    if (index >= 0 && static_cast<size_t>(index) < world.playerItems().Items().size()) {
      scene.runtime.Input([&] { world.SelectItem(index); });
    }
    return true;
  }
  return false;
}

// OnKey comes here only while ConsoleOpen() holds, which means the console's UI exists; that is
// why it is not tested for null.
bool PlayControls::OnConsoleKey(const InputEvent& e, const Scene& scene, Window& window) {
  voxel::DefaultWorldUi* ui = voxel::DefaultWorldUi::Current();
  switch (e.key) {
    case Key::Escape:
    case Key::BackQuote:
      // The key that opened the console repeats while it is held and would close it again at once.
      if (e.repeat) return true;
      scene.runtime.Input([&] { ui->ToggleConsole(); });
      window.SetTextInput(false);
      line_.clear();
      return true;
    case Key::Return:
      if (!line_.empty()) {
        scene.runtime.Input([&] { ui->ExecuteConsoleCommand(line_); });
        line_.clear();
      }
      return true;
    case Key::Backspace:
      PopCharacter(line_);
      return true;
    default:
      return true;  // typing is not walking
  }
}

void PlayControls::Look(const Scene& scene, float dx, float dy, float degreesPerPixel) {
  voxel::Player& player = scene.world->player();
  // Moving right lowers the yaw and moving down lowers the pitch: at 0.1 degrees per pixel, 50
  // pixels to the right take 5 degrees off the yaw.
  player.Look(player.yawDegrees - dx * degreesPerPixel, player.pitchDegrees - dy * degreesPerPixel);
  // The camera follows the player at the next step; aim from the new view at once.
  scene.world->camera().yawDegrees = player.yawDegrees;
  scene.world->camera().pitchDegrees = player.pitchDegrees;
}

// Button 3 builds and button 1 hits or breaks what is aimed at. Each call adds to the count of
// acts, even when the button does nothing or no voxel is in reach.
void PlayControls::Act(const Scene& scene, int button) {
  voxel::WorldControls& world = *scene.world;
  ++acted_;
  if (button == 3) {
    scene.runtime.Input([&] { world.Build(); });
    return;
  }
  if (button != 1) return;
  const std::optional<voxel::VoxelRayHit> aim = world.Aim();
  if (!aim) return;
  // An item made for hitting (a weapon, a tool) wears the voxel down; anything else breaks it.
  int damage = 0;
  if (const voxel::InventoryItem* held = world.playerItems().Selected(); held && held->item) {
    // An item without the property counts as 0, which leads to the same branch as holding nothing:
    // the voxel is destroyed outright.
    damage = held->item->GetPropertyValue<int32_t>(ItemDefinition::hitDamage, 0);
  }
  scene.runtime.Input([&] {
    if (damage > 0) {
      world.HitVoxel(aim->voxel, damage);
    } else {
      world.DestroyVoxel(aim->voxel);
    }
  });
}

// The view turns first, so a hit or use in the same update aims along the new direction. The turn
// is added here, where the mouse's is subtracted.
void PlayControls::PadInPlay(const Scene& scene, const voxel::PadActions& pad) {
  voxel::Player& player = scene.world->player();
  if (pad.turnDegrees != 0 || pad.pitchDegrees != 0) {
    player.Look(player.yawDegrees + pad.turnDegrees, player.pitchDegrees + pad.pitchDegrees);
    scene.world->camera().yawDegrees = player.yawDegrees;
    scene.world->camera().pitchDegrees = player.pitchDegrees;
  }
  // The pad's hit and use take the path of mouse buttons 1 and 3, with the same damage rules.
  if (pad.hit) Act(scene, 1);
  if (pad.use) Act(scene, 3);
  if (pad.select != 0) SelectRelative(scene.runtime, *scene.world, pad.select);
  if (pad.pause) CallHudMethod(scene.runtime, "OnPause");
}

namespace {

// The top popup: the last direct child of the "Popups" root that is open.
engine::Object* TopPopup(engine::Runtime& runtime) {
  // A popup in the active scene comes before one in the kept scene.
  for (const engine::Scene* scene : {&runtime.ActiveScene(), &runtime.KeptScene()}) {
    for (const auto& root : scene->roots) {
      if (root->Name() != "Popups") continue;
      // The index is unsigned, so it is tested before it is lowered; counting down with >= 0 would
      // never end.
      for (size_t i = root->ChildCount(); i-- > 0;)
        if (root->Child(i)->IsActive()) return root->Child(i);
    }
  }
  return nullptr;
}

// Gathers depth first and skips a whole branch once its object is inactive. A button that cannot
// be used is left out, but its children are still searched.
void CollectButtons(engine::Object& o, std::vector<engine::Object*>& out) {
  if (!o.ActiveInHierarchy()) return;
  if (const auto* b = o.Get<engine::Button>(); b && b->interactable) out.push_back(&o);
  for (size_t i = 0; i < o.ChildCount(); ++i)
    CollectButtons(*o.Child(i), out);
}

}  // namespace

// Does one thing per call: back comes first, then navigation, then confirm.
void PlayControls::PadOverPopup(const Scene& scene, const voxel::PadActions& pad) {
  if (pad.navigate == 0 && !pad.confirm && !pad.back) return;
  engine::Object* popup = TopPopup(scene.runtime);
  if (!popup) return;
  std::vector<engine::Object*> buttons;
  CollectButtons(*popup, buttons);
  if (buttons.empty()) return;
  engine::UiEvents& ui = scene.runtime.Ui();
  if (pad.back) {
    // Back works by clicking the popup's own close button, so whatever that button does on a click
    // also happens here. If there is none, the other actions still get their turn.
    for (engine::Object* b : buttons) {
      if (b->Name() != "BtnClose") continue;
      scene.runtime.Input([&] { ui.Click(*b); });
      return;
    }
  }
  // Reading order: rows top to bottom, left to right within a row.
  struct Placed {
    engine::Object* object;
    engine::UiPlacement at;
  };
  std::vector<Placed> placed;
  for (engine::Object* b : buttons) {
    engine::UiPlacement at;
    // A button that cannot be placed on the screen is left out, so the focus cannot land on it.
    if (engine::PlaceOnScreen(*b, ui.ScreenSize(), at)) placed.push_back({b, at});
  }
  if (placed.empty()) return;
  std::sort(placed.begin(), placed.end(), [](const Placed& p, const Placed& q) {
    const float py = p.at.rect.y + p.at.rect.h / 2, qy = q.at.rect.y + q.at.rect.h / 2;
    if (std::fabs(py - qy) > 8) return py < qy;
    return p.at.rect.x < q.at.rect.x;
  });
  // The remembered button may belong to another popup or be gone; nothing is found then,
  // navigation starts afresh and confirm does nothing.
  auto it = std::find_if(placed.begin(), placed.end(),
                         [&](const Placed& p) { return p.object == padFocus_.Get(); });
  if (pad.navigate != 0) {
    const long n = static_cast<long>(placed.size());
    // Without a focus, forward starts at the first button and backward at the last. Otherwise the
    // step wraps round: from 0 of 4, a step of -1 gives (0 - 1 + 4) % 4 = 3.
    long at = it == placed.end() ? (pad.navigate > 0 ? 0 : n - 1)
                                 : ((it - placed.begin()) + pad.navigate + n) % n;
    const Placed& p = placed[static_cast<size_t>(at)];
    padFocus_.Reset(p.object);
    const engine::Vec2 centre{p.at.rect.x + p.at.rect.w / 2, p.at.rect.y + p.at.rect.h / 2};
    // Moving the UI's pointer to the button's centre lets it respond as it would under the mouse.
    scene.runtime.Input([&] { ui.PointerMove(centre); });
    return;
  }
  if (pad.confirm && it != placed.end()) scene.runtime.Input([&] { ui.Click(*it->object); });
}

void PlayControls::SelectRelative(engine::Runtime& runtime, voxel::WorldControls& world, int step) {
  const std::vector<voxel::InventoryItem>& list = world.playerItems().Items();
  const int count = static_cast<int>(list.size());
  if (count == 0) return;
  const int now = world.playerItems().selectedItemIndex;
  // The first move takes the whole step, but passing over empty items goes one at a time in the
  // same direction.
  const int dir = step > 0 ? 1 : -1;
  // With nothing selected it starts at the near end for the direction. The remainder is taken
  // twice because % keeps the sign in C++: from 0 of 5, a step of -1 gives -1, then (-1 + 5) % 5 =
  // 4.
  int next = now < 0 ? (step > 0 ? 0 : count - 1) : ((now + step) % count + count) % count;
  // Over the items the bar shows: those with some left.
  for (int tries = 0; !(list[next].item && list[next].quantity > 0);
       next = (next + dir + count) % count) {
    // After as many misses as there are items the whole list has been seen; without this a list
    // with nothing left would loop for ever.
    if (++tries == count) return;
  }
  // The search came back to the selected item, so there is nothing to change.
  if (next == now) return;
  runtime.Input([&] { world.SelectItem(next); });
}

}  // namespace desktop
