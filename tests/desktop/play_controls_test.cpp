// The player's controls in a running world: what each input does to the engine and the HUD,
// when the mouse is captured, and that a scripted run takes none of it.
#include <gtest/gtest.h>

#include "alloc_counter.h"
#include "desktop_test_support.h"
#include "platform/engine/ui/ui_events.h"
#include "platform/engine/ui/ui_layout.h"
#include "play_fixture.h"

namespace desktop_test {
namespace {

using voxel::test::kGround;

// Input is queued as SDL events and has no effect until a frame reads it, so a check of what it
// did comes after Play or Script. StartPlay ends with one frame of play, which is why the tests
// begin with the mouse already captured.
class PlayControlsTest : public PlayFixture {};

TEST_F(PlayControlsTest, KeysWalkAndJumpAndTheMouseLooksWhilePlaying) {
  StartPlay();
  // Gravity is asked for, as Face leaves it off by default; jumping and landing mean nothing
  // without it.
  Face(8.5, 8.5, 0, 0, true);
  Play(5);  // settle on the ground
  ASSERT_TRUE(W().player().onGround);
  ASSERT_TRUE(Captured());
  // A copy, so it keeps the old place while the player moves on.
  const engine::Vec3d start = W().player().position;
  Key(SDL_SCANCODE_W, true);
  Play(30);
  Key(SDL_SCANCODE_W, false);
  Play(1);
  // Half a second at 4.5 voxels a second, along -z at yaw 0.
  EXPECT_NEAR(W().player().position.z, start.z - 2.25, 0.2);
  EXPECT_NEAR(W().player().position.x, start.x, 1e-6);
  // Taken after the frame that read the key-up, so the next five frames can be compared exactly.
  const double z = W().player().position.z;
  Play(5);
  EXPECT_DOUBLE_EQ(W().player().position.z, z) << "walking goes on after the key is up";

  Key(SDL_SCANCODE_SPACE, true);
  // Six frames are a tenth of a second, early enough to catch the player in the air; the 90 frames
  // further down give a second and a half to land.
  Play(6);
  Key(SDL_SCANCODE_SPACE, false);
  EXPECT_GT(W().player().position.y, kGround + 0.3) << "space jumps";
  Play(90);
  EXPECT_TRUE(W().player().onGround) << "and gravity brings the player down";

  // Moving the mouse right turns right: the engine's yaw turns left for positive values.
  Motion(100, -40);
  Play(1);
  // One count of mouse motion turns 0.15 degrees at the default sensitivity: 100 counts make 15,
  // and 40 make 6. SDL's y grows downwards, so -40 is a move up and raises the pitch.
  EXPECT_FLOAT_EQ(W().player().yawDegrees, -15);
  EXPECT_FLOAT_EQ(W().player().pitchDegrees, 6);
  EXPECT_FLOAT_EQ(W().camera().yawDegrees, -15) << "the aim follows at once";
}

// Keys and buttons are latched between frames: one pressed and let go before the frame reads
// them still acts, once.
TEST_F(PlayControlsTest, AKeyOrButtonTappedWithinOneFrameStillActs) {
  StartPlay();
  Face(8.5, 8.5, 0, 0, true);
  Play(5);
  ASSERT_TRUE(W().player().onGround);
  const double z = W().player().position.z;
  // Down and up are both queued before the frame runs, so reading only which keys are held at the
  // frame would miss the tap. One frame at 4.5 voxels a second is 0.075 voxels.
  Press(SDL_SCANCODE_W);
  Play(1);
  EXPECT_NEAR(W().player().position.z, z - 4.5 / 60, 1e-6) << "one frame of walking";
  // A latch that was not cleared after its frame would walk on here, by 0.225 voxels in three
  // frames.
  Play(3);
  EXPECT_NEAR(W().player().position.z, z - 4.5 / 60, 1e-6) << "and no more";
  Press(SDL_SCANCODE_SPACE);
  Play(6);
  EXPECT_GT(W().player().position.y, kGround + 0.3) << "the tapped space jumped";
  Play(90);
  ASSERT_TRUE(W().player().onGround);

  // A double tap of Jump flies (the world is in build mode); Shift, the sink key, comes down.
  Press(SDL_SCANCODE_SPACE);
  // Three frames, a twentieth of a second, keep the taps apart as two presses yet near enough to
  // count as a double tap.
  Play(3);
  Press(SDL_SCANCODE_SPACE);
  Play(1);
  ASSERT_TRUE(W().player().flying);
  // In flight a held Jump climbs instead of jumping, so half a second is enough to pass two
  // voxels.
  Key(SDL_SCANCODE_SPACE, true);
  Play(30);
  Key(SDL_SCANCODE_SPACE, false);
  const double high = W().player().position.y;
  EXPECT_GT(high, kGround + 2);
  Key(SDL_SCANCODE_LSHIFT, true);
  Play(10);
  Key(SDL_SCANCODE_LSHIFT, false);
  Play(1);
  EXPECT_LT(W().player().position.y, high - 0.5);
  EXPECT_TRUE(W().player().flying);

  // A controller's button pressed and let go between two frames: A (jump) ends the flight.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // SDL's full counts of axes and buttons let the SDL_CONTROLLER constants serve directly as
  // indices on the virtual device.
  const int device = SDL_JoystickAttachVirtual(
      SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  // The front end has to read the plug-in event and open the device before the loop below can find
  // it.
  Play(2);
  SDL_Joystick* stick = nullptr;
  // SDL_JoystickFromInstanceID finds only joysticks that have been opened, so a null here means
  // the front end did not take the controller.
  for (int i = 0; i < SDL_NumJoysticks() && !stick; ++i)
    if (SDL_JoystickIsVirtual(i))
      stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
  ASSERT_NE(stick, nullptr);
  for (int tap = 0; tap < 2; ++tap) {
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    // Setting a virtual button only stores its state; pumping turns the change into an event.
    // Without a pump between press and release, the second write would undo the first and no event
    // would come.
    SDL_PumpEvents();
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_PumpEvents();
    Play(1);
    // With the frame before, this puts three frames between the taps, the same spacing as the two
    // taps of Space above.
    Play(2);
  }
  EXPECT_FALSE(W().player().flying) << "the double tap of A was heard";
  SDL_JoystickDetachVirtual(device);
  // Hints hold for the whole process, so this one is put back for the tests that follow.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
}

TEST_F(PlayControlsTest, AnOpenPopupOrAScriptedRunKeepsThePlayerStill) {
  StartPlay();
  Face(8.5, 8.5, 0, 0);
  // Opening any object under the popup container is enough; the popup itself has no components.
  Popup().SetActive(true);
  Play(1);
  EXPECT_FALSE(Captured()) << "the mouse is free while a popup is open";
  const engine::Vec3d start = W().player().position;
  Key(SDL_SCANCODE_W, true);
  Motion(100, 0);
  Press(SDL_SCANCODE_ESCAPE);
  Press(SDL_SCANCODE_E);
  // The queue now holds a walk, a turn, a pause and an inventory key, and ten frames must pass
  // without one of them acting.
  Play(10);
  EXPECT_EQ(W().player().position, start);
  EXPECT_EQ(W().player().yawDegrees, 0);
  EXPECT_EQ(Hud().pauses + Hud().inventories, 0) << "the HUD's keys wait for the popup";

  Popup().SetActive(false);
  Play(1);
  EXPECT_TRUE(Captured()) << "play resumes when the popup closes";
  Play(10);
  EXPECT_LT(W().player().position.z, start.z) << "W, still held, walks again";
  Key(SDL_SCANCODE_W, false);
  Play(1);

  // A script's frames leave the same input alone, so it plays the same with a window.
  const engine::Vec3d before = W().player().position;
  // One input of each kind is queued: a walk, a turn, a click, an item digit and a pause. Script
  // then runs the same frame loop as Play with player input switched off.
  Key(SDL_SCANCODE_D, true);
  Motion(100, 0);
  Click(1);
  Press(SDL_SCANCODE_3);
  Press(SDL_SCANCODE_ESCAPE);
  Script(10);
  EXPECT_EQ(W().player().position, before);
  EXPECT_EQ(W().player().yawDegrees, 0);
  EXPECT_EQ(W().playerItems().selectedItemIndex, 0);
  EXPECT_EQ(Hud().pauses, 0);
  EXPECT_TRUE(At(8, kGround - 1, 6).HasContent());
}

TEST_F(PlayControlsTest, ClicksHitBreakAndBuildAtTheAim) {
  StartPlay();
  // At 45 degrees down the ray goes as far along -z as it drops. From z 8.5, an eye between 1.5
  // and 2.5 voxels up meets the ground between z 6 and 7, which is cell 6.
  Face(8.5, 8.5, 0, -45);  // looking down at the ground cell (8, 7, 6)
  ASSERT_EQ(W().Aim()->voxel, (voxel::VoxelPos{8, kGround - 1, 6}));

  // With a voxel selected, the left button breaks at once.
  ASSERT_TRUE(W().SelectItem(IndexOfItem("stone")));
  // The click carries pixel (0, 0), yet with the mouse captured it acts on the aimed voxel.
  Click(1);
  Play(1);
  EXPECT_FALSE(At(8, kGround - 1, 6).HasContent());

  // An item with a hit damage wears the voxel down instead: cracked, still there.
  Face(8.5, 8.5, 90, -45);  // turned left: the cell (6, 7, 8)
  ASSERT_EQ(W().Aim()->voxel, (voxel::VoxelPos{6, kGround - 1, 8}));
  // The Hammer comes from the fixture's item folder, with a HitDamage of 7.
  ASSERT_TRUE(W().SelectItem(IndexOfItem("Hammer")));
  Click(1);
  Play(1);
  ASSERT_TRUE(At(6, kGround - 1, 8).HasContent());
  // Starts below zero, so a voxel that is never reported as cracked cannot pass for one with no
  // damage.
  float cracked = -1;
  W().ForEachCrackedVoxel([&](voxel::VoxelPos p, float amount) {
    if (p == voxel::VoxelPos{6, kGround - 1, 8}) cracked = amount;
  });
  EXPECT_NEAR(cracked, 7.0f / 20, 1e-4) << "7 of the grass's 20 points";

  // The right button is the build action: a selected voxel goes in front of the aimed face.
  ASSERT_TRUE(W().SelectItem(IndexOfItem("plank")));
  Click(3);
  Play(1);
  // The ray comes from above and meets the top of (6, 7, 8), so the plank goes to (6, 8, 8). This
  // needs the hammered voxel to be still there.
  EXPECT_EQ(TypeAt(6, kGround, 8), "plank");
  EXPECT_EQ(W().LastBuild(), voxel::BuildOutcome::VoxelPlaced);
}

TEST_F(PlayControlsTest, DigitsAndTheWheelSelectItemsAndRefreshTheItemBar) {
  StartPlay();
  const int count = static_cast<int>(W().playerItems().Items().size());
  // The steps below visit indices 2 and 3 and then wrap to the last item, which must be a
  // different one.
  ASSERT_GT(count, 4);
  // Loading the world may already have refreshed the bar, so only the difference from here counts.
  const int refreshes = Hud().refreshes;
  Press(SDL_SCANCODE_3);
  Play(1);
  // Digits count from one and indices from zero.
  EXPECT_EQ(W().playerItems().selectedItemIndex, 2);
  EXPECT_EQ(Hud().refreshes, refreshes + 1) << "the item bar shows the new selection";
  Wheel(-1);  // towards the user: the next item
  Play(1);
  EXPECT_EQ(W().playerItems().selectedItemIndex, 3);
  // Four notches from index 3 pass 2, 1 and 0 and end on the last item. They all arrive in one
  // frame, so the notches must add up rather than count as a single step.
  Wheel(1);
  Wheel(1);
  Wheel(1);
  Wheel(1);
  Play(1);
  EXPECT_EQ(W().playerItems().selectedItemIndex, count - 1) << "the wheel wraps around";
  // With nine items or more, the digit 9 would select a real one.
  if (count < 9) {
    Press(SDL_SCANCODE_9);
    Play(1);
    EXPECT_EQ(W().playerItems().selectedItemIndex, count - 1) << "a digit past the list";
  }
}

TEST_F(PlayControlsTest, EscapeAndEOpenThePauseAndInventoryThroughTheHudsMethods) {
  StartPlay();
  Press(SDL_SCANCODE_ESCAPE);
  Play(1);
  EXPECT_EQ(Hud().pauses, 1);
  // The recording HUD only counts the pause and opens no popup, so E still gets through on the
  // next frame.
  Press(SDL_SCANCODE_E);
  Play(1);
  EXPECT_EQ(Hud().inventories, 1);
  EXPECT_EQ(Hud().pauses, 1);
}

TEST_F(PlayControlsTest, MMutesAndUnmutesTheSound) {
  StartPlay();
  engine::RecordingSound sound;
  rt().SetSound(&sound);
  Press(SDL_SCANCODE_M);
  Play(1);
  EXPECT_TRUE(sound.Muted());
  EXPECT_EQ(sound.EffectsGain(), 0);
  Press(SDL_SCANCODE_M);
  Play(1);
  EXPECT_FALSE(sound.Muted());
  EXPECT_EQ(sound.EffectsGain(), 1);
  // The sound is a local variable, so the runtime must let go of it before the test returns. The
  // checks above are EXPECTs, which do not leave the test early and skip this.
  rt().SetSound(nullptr);
}

TEST_F(PlayControlsTest, MWithTheGameAttachedLeavesTheMuteToTheGameToKeep) {
  StartPlay();
  engine::RecordingSound sound;
  rt().SetSound(&sound);
  FakePlatform screen;
  frontend_->SetPlatform(&screen);
  Press(SDL_SCANCODE_M);
  Play(1);
  EXPECT_EQ(screen.muted, std::vector<bool>{true});
  EXPECT_FALSE(sound.Muted()) << "the game applies it, with its stored settings";
  // The test plays the game's part and applies the mute, so the next press asks for the opposite.
  sound.SetMuted(true);
  Press(SDL_SCANCODE_M);
  Play(1);
  EXPECT_EQ(screen.muted, (std::vector<bool>{true, false}));
  frontend_->SetPlatform(nullptr);
  rt().SetSound(nullptr);
}

TEST_F(PlayControlsTest, TheConsoleTakesTheKeyboardAndRunsTheTypedLine) {
  StartPlay();
  Face(8.5, 8.5, 0, 0);
  Press(SDL_SCANCODE_T);
  Play(1);
  ASSERT_TRUE(Hud().ConsoleOpen());
  EXPECT_FALSE(Captured()) << "typing frees the mouse";
  const engine::Vec3d start = W().player().position;
  Key(SDL_SCANCODE_W, true);  // typed, not walked
  // Letters come only from text events. The held W is pushed as a key event alone, so the line
  // does not gain a "w".
  Type("helpx");
  Press(SDL_SCANCODE_BACKSPACE);
  Play(3);
  // Let go while the console is still open, or the player would walk off once it closes.
  Key(SDL_SCANCODE_W, false);
  EXPECT_EQ(frontend_->Controls().Line(), "help");
  EXPECT_EQ(W().player().position, start);
  Press(SDL_SCANCODE_RETURN);
  Play(1);
  // An ASSERT, as front() on an empty log is undefined.
  ASSERT_FALSE(Hud().ConsoleLog().empty());
  EXPECT_EQ(Hud().ConsoleLog().front(), "> help");
  EXPECT_TRUE(frontend_->Controls().Line().empty());
  EXPECT_EQ(Hud().pauses, 0);
  Press(SDL_SCANCODE_ESCAPE);  // closes the console; does not pause
  Play(1);
  EXPECT_FALSE(Hud().ConsoleOpen());
  EXPECT_EQ(Hud().pauses, 0);
  EXPECT_TRUE(Captured());
}

TEST_F(PlayControlsTest, TheKeysAndTheMouseFollowThePlayersSettings) {
  // The current settings are shared by the whole process. A destructor puts the defaults back even
  // when an ASSERT returns early.
  struct Restore {
    ~Restore() { engine::PlayerSettings::Current() = engine::PlayerSettings::Defaults(); }
  } restore;
  engine::PlayerSettings& settings = engine::PlayerSettings::Current();
  settings.keys[size_t(engine::KeyAction::Forward)] = "Q";
  // W moves from walking to the inventory, so a leftover fixed meaning of the key would show as
  // movement.
  settings.keys[size_t(engine::KeyAction::Inventory)] = "W";
  settings.invertY = true;
  settings.mouseSensitivity = 2;
  StartPlay();
  Face(8.5, 8.5, 0, 0, true);
  Play(5);
  const engine::Vec3d start = W().player().position;
  Key(SDL_SCANCODE_W, true);
  Play(10);
  Key(SDL_SCANCODE_W, false);
  EXPECT_EQ(W().player().position, start) << "W is the inventory now";
  // Held for ten frames, W opens the inventory once: the action follows the press, not the held
  // key.
  EXPECT_EQ(Hud().inventories, 1);
  Key(SDL_SCANCODE_Q, true);
  Play(10);
  Key(SDL_SCANCODE_Q, false);
  EXPECT_LT(W().player().position.z, start.z - 0.3) << "Q walks forward";
  Motion(10, -10);
  Play(1);
  // Ten counts at 0.15 degrees, doubled by the sensitivity, make 3. Moving up would raise the
  // pitch by 3, and the inversion makes it -3.
  EXPECT_FLOAT_EQ(W().player().yawDegrees, -3) << "twice the turn";
  EXPECT_FLOAT_EQ(W().player().pitchDegrees, -3) << "and the vertical inverted";

  // While the settings popup waits for a key, the next key goes to it and does nothing else.
  engine::KeyCapture::Start("key.jump");
  Press(SDL_SCANCODE_K);
  Play(1);
  std::string taken;
  // Take reports whether a key has been caught and hands over its name.
  ASSERT_TRUE(engine::KeyCapture::Take(taken));
  EXPECT_EQ(taken, "K");
  engine::KeyCapture::Start("key.jump");
  Press(SDL_SCANCODE_ESCAPE);
  Play(1);
  EXPECT_EQ(Hud().pauses, 0) << "the key went to the binding, not to the pause";
  ASSERT_TRUE(engine::KeyCapture::Take(taken));
  EXPECT_EQ(taken, "") << "a key that cannot be bound";
}

TEST_F(PlayControlsTest, AGameControllerPluggedInWalksLooksAndPausesAndUnpluggedStops) {
  StartPlay();
  Face(8.5, 8.5, 0, 0, true);
  Play(5);
  // The offscreen window never has the focus, which would hold the controller's input back.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  const int device = SDL_JoystickAttachVirtual(
      SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  Play(2);  // the plug-in event arrives
  SDL_Joystick* stick = nullptr;
  for (int i = 0; i < SDL_NumJoysticks() && !stick; ++i)
    if (SDL_JoystickIsVirtual(i))
      stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
  ASSERT_NE(stick, nullptr) << "the window opened the controller";
  const engine::Vec3d start = W().player().position;
  // SDL's stick y grows towards the user, so the negative end means forward.
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -32767);  // pushed away
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
  Play(30);
  EXPECT_LT(W().player().position.z, start.z - 0.5) << "the left stick walks";
  EXPECT_LT(W().player().yawDegrees, -20) << "the right stick turns right";
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_START, 1);
  Play(2);
  // Start is held over both frames and must still pause just once.
  EXPECT_EQ(Hud().pauses, 1) << "Start pauses";
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_START, 0);

  // The sticks are still at full tilt when the device goes, so their last values must be dropped
  // or the player would keep turning.
  SDL_JoystickDetachVirtual(device);
  Play(2);
  const engine::Vec3d unplugged = W().player().position;
  const float yaw = W().player().yawDegrees;
  Play(20);
  EXPECT_EQ(W().player().yawDegrees, yaw) << "nothing turns once it is pulled out";
  // Twenty frames of walking at 4.5 voxels a second would cover 1.5 voxels; the tolerance leaves
  // room only for coming to rest.
  EXPECT_NEAR(W().player().position.z, unplugged.z, 0.3);
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
}

TEST_F(PlayControlsTest, TabFreesTheCursorForTheHudAndAClickOnTheWorldTakesItBack) {
  StartPlay();
  Face(8.5, 8.5, 0, -45);
  Press(SDL_SCANCODE_TAB);
  Play(1);
  EXPECT_FALSE(Captured());
  // The view is aimed at a voxel within reach, so a click that did more than recapture the mouse
  // could break it.
  Click(1, kWidth / 2, kHeight / 2);  // no UI there
  Play(1);
  EXPECT_TRUE(Captured());
  EXPECT_TRUE(At(8, kGround - 1, 6).HasContent()) << "taking the mouse back breaks nothing";
}

TEST_F(PlayControlsTest, F3ShowsTheDebugTextOverTheWorldButNeverOverAPopup) {
  StartPlay();
  Face(8.5, 8.5, 0, -45);
  const engine::ScreenRect box{16, 140, 520, 130};  // layout units, under the balances
  const float s = frontend_->View().scale;
  // Counts the different colours inside the box, scaled from layout units to pixels. Text adds
  // colours to whatever the world shows there.
  auto region = [&](const desktop::Pixels& p) {
    return DistinctColours(p, int(box.x * s), int(box.y * s), int(box.w * s), int(box.h * s));
  };
  // The world alone, measured first as the base for the later counts.
  const int plain = region(frontend_->Capture(rt()));
  Press(SDL_SCANCODE_F3);
  Play(1);
  ASSERT_TRUE(frontend_->Controls().DebugShown());
  const desktop::Pixels& p = frontend_->Capture(rt());
  KeepForViewing(p, "play_debug_text");
  EXPECT_GT(region(p), plain + 3) << "no text in the debug box";
  Popup().SetActive(true);
  Play(1);
  // The popup draws nothing of its own, so the count should fall back to about the base.
  EXPECT_LE(region(frontend_->Capture(rt())), plain + 1) << "it waits while a popup shows";
  Popup().SetActive(false);
  Play(1);
  EXPECT_GT(region(frontend_->Capture(rt())), plain + 3) << "and comes back after";
  Press(SDL_SCANCODE_F3);
  Play(1);
  EXPECT_FALSE(frontend_->Controls().DebugShown());
}

TEST_F(PlayControlsTest, AnIdleFrameOfPlayAllocatesNothingBeyondTheLayoutWalk) {
  FakePlatform platform;
  // The unit's name is too long for a string's inline buffer, so copying it in a frame would show
  // up as an allocation.
  platform.ads.banners.push_back({"a-banner-unit-with-a-long-name", {}, {320, 50}});
  frontend_->SetPlatform(&platform);
  StartPlay();
  Face(8.5, 8.5, 0, -45);  // an aimed voxel with its outline
  // Buffers and caches may grow in the first frames; counting starts once they have settled.
  Play(3);
  size_t walk = 0, frame = 0, tracking = 0;
  {
    AllocationCounter counter;
    // The empty visitor leaves just the cost of the walk itself, which the frame below is allowed
    // to match.
    engine::VisitUi(rt(), rt().Ui().ScreenSize(),
                    [](engine::Object&, const engine::UiPlacement&) {});
    walk = counter.Count();
  }
  {
    AllocationCounter counter;
    // The front end's steps are called directly, without the frame loop, so the simulation's
    // allocations stay out of the count.
    ASSERT_TRUE(frontend_->HandleEvents(rt(), true));
    frontend_->Render(rt());
    frontend_->Present();
    frame = counter.Count();
  }
  desktop::EffectTracker effects;
  // The first look may allocate while the tracker fills its state; only the second is held to
  // zero.
  effects.Observe(rt(), &platform);
  {
    AllocationCounter counter;
    effects.Observe(rt(), &platform);
    tracking = counter.Count();
  }
  EXPECT_EQ(frame, walk) << "the front end itself allocated";
  EXPECT_EQ(tracking, 0u);
}

}  // namespace
}  // namespace desktop_test
