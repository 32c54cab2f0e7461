/*
 * Runs a small voxel world with a real front end in an offscreen window and feeds it made-up
 * input. SetUp registers the recording HUD, supplies a few items through a hook and opens the
 * window; StartPlay builds a scene as JSON, loads it and keeps the HUD the world reports. The
 * input helpers only queue SDL events, and Play or Script runs the frames that follow, with player
 * input on or off. StartPlay has to come before anything that uses the world or the HUD.
 */
#include "play_fixture.h"

#include <cstring>

#include "app/frame_loop.h"

#include "platform/engine/registry.h"

namespace desktop_test {

using voxel::test::kGround;

// The base comes first, as world_ and root_ below belong to it. If an ASSERT fails here, gtest
// skips the test body.
void PlayFixture::SetUp() {
  WorldFixture::SetUp();
  engine::Registry::Get()
      .Add<RecordingHud>("RecordingHud")
      .Base<voxel::DefaultWorldUi>()
      .Method("OnPause", &RecordingHud::OnPause)
      .Method("OnInventory", &RecordingHud::OnInventory);
  // Items besides the voxel ones: a model, a thrown ball, and a hammer that hits for 7.
  world_.hooks.itemFolder = [](std::string_view folder, const voxel::VoxelCatalogue&) {
    voxel::ItemList list;
    // Other folders get an empty list, so the three items are not added twice.
    if (folder != voxel::kDefaultItemFolder) return list;
    // The list owns each item by pointer, so the returned reference stays good while the list
    // grows.
    auto add = [&](const char* name, ItemCategory category) -> ItemDefinition& {
      list.push_back(std::make_unique<ItemDefinition>());
      list.back()->name = name;
      list.back()->category = category;
      return *list.back();
    };
    add("Post", ItemCategory::Model).model = "Models/Post";
    add("Ball", ItemCategory::General).itemTemplate = "Items/Ball";
    ItemDefinition& hammer = add("Hammer", ItemCategory::General);
    hammer.itemTemplate = "Items/Ball";
    hammer.properties = std::vector<ItemProperty>{{"HitDamage", "7"}};
    return list;
  };
  desktop::FrontendOptions options;
  options.window = {"test", kWidth, kHeight, true, false, false};
  options.contentRoot = QUARRIMO_CONTENT_DIR;
  options.screenshotsDir = root_ + "/screenshots";
  std::string error;
  frontend_ = desktop::Frontend::Open(options, error);
  ASSERT_TRUE(frontend_) << error;
}

// The front end closes before the base takes down what it set up.
void PlayFixture::TearDown() {
  frontend_.reset();
  WorldFixture::TearDown();
}

void PlayFixture::StartPlay(const nlohmann::json& worldFields) {
  nlohmann::json world = {{"type", "VoxelWorld"}, {"terrain", "flat"}, {"flatHeight", kGround},
                          {"viewDistance", 2},    {"startRadius", 1},  {"spawn", {8.5, 0, 8.5}},
                          {"buildMode", true},    {"timeOfDay", 12}};
  // A field given by the test replaces the default of the same name; the others stay.
  world.update(worldFields);
  const nlohmann::json label = {{{"type", "TextLabel"}}};
  nlohmann::json roots = nlohmann::json::array();
  roots.push_back({{"name", "World"}, {"components", {world}}});
  roots.push_back({{"name", "Popups"},
                   {"components", {{{"type", "UiRoot"}}}},
                   {"children", {{{"name", "AnyPopup"}, {"active", false}}}}});
  // The HUD's "#" paths name the children declared below it, so both must change together.
  roots.push_back({{"name", "Hud"},
                   {"components",
                    {{{"type", "UiRoot"}},
                     {{"type", "RecordingHud"},
                      {"objConsole", "#Hud/Console"},
                      {"txtConsole", "#Hud/Console/Text"},
                      {"txtStatus", "#Hud/Status"},
                      {"txtItem", "#Hud/Item"}}}},
                   {"children",
                    {{{"name", "Status"}, {"components", label}},
                     {{"name", "Item"}, {"components", label}},
                     {{"name", "Console"},
                      {"active", false},
                      {"rect",
                       {{"anchorMin", {0, 1}},
                        {"anchorMax", {0, 1}},
                        {"pivot", {0, 1}},
                        {"pos", {16, -140}},
                        {"size", {640, 220}}}},
                      {"components", {{{"type", "ImageView"}, {"sprite", "panel"}}}},
                      {"children", {{{"name", "Text"}, {"components", label}}}}}}}});
  LoadScene(roots.dump());
  UntilReady();
  // Null if the world's current UI is another class, which the ASSERT reports.
  hud_ = dynamic_cast<RecordingHud*>(voxel::WorldUi::Current());
  ASSERT_TRUE(hud_);
  Play(1);  // the front end takes the mouse for looking
}

void PlayFixture::Face(double x, double z, float yaw, float pitch, bool gravity) {
  W().player().gravity = gravity;
  // Speed left from an earlier walk or fall would carry the player off the spot.
  W().player().velocity = {};
  W().player().Teleport({x, double(kGround), z});
  W().player().Look(yaw, pitch);
  // One frame without player input, so a test can read the aim straight after.
  Script(1);
}

void PlayFixture::Play(int frames) {
  // The loop object is new for each frame; whatever lasts between frames lives in the runtime and
  // the front end.
  for (int i = 0; i < frames; ++i)
    ASSERT_TRUE(FrameLoop(rt(), frontend_.get()).Frame(1.0 / 60, true));
}

void PlayFixture::Script(int frames) {
  for (int i = 0; i < frames; ++i)
    ASSERT_TRUE(FrameLoop(rt(), frontend_.get()).Frame(1.0 / 60, false));
}

void PlayFixture::Push(SDL_Event e) {
  // SDL answers 1 when the event was queued, 0 when a filter dropped it and a negative number on
  // failure.
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void PlayFixture::Key(SDL_Scancode code, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  // Pushed events leave SDL_GetKeyboardState unchanged, so held keys must be tracked from the
  // events.
  e.key.keysym.scancode = code;
  e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  Push(e);
}

void PlayFixture::Motion(int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  // The position stays at the centre; only the relative motion varies.
  e.motion.x = kWidth / 2;
  e.motion.y = kHeight / 2;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  Push(e);
}

void PlayFixture::Button(int button, bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = static_cast<Uint8>(button);
  e.button.x = x;
  e.button.y = y;
  Push(e);
}

void PlayFixture::Wheel(int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = dy;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  Push(e);
}

void PlayFixture::Finger(Uint32 type, int id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  // SDL gives touches as fractions of the window: x 320 of 640 becomes 0.5.
  e.tfinger.x = x / kWidth;
  e.tfinger.y = y / kHeight;
  Push(e);
}

void PlayFixture::Type(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The event starts zeroed and the last byte is not written, so a text that is cut off still ends
  // properly.
  std::strncpy(e.text.text, text, sizeof e.text.text - 1);
  Push(e);
}

SDL_Point PlayFixture::OnScreen(engine::Vec3d world) {
  engine::Vec3 v = W().WorldToViewport(world);
  // The viewport's y runs upwards and the screen's downwards: 0.75 becomes pixel row 90 of 360.
  return {static_cast<int>(v.x * kWidth), static_cast<int>((1 - v.y) * kHeight)};
}

}  // namespace desktop_test
