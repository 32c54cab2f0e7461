/*
 * Tests how player settings are changed, checked, stored and read back. SettingsRecord works on
 * the one global PlayerSettings::Current() and keeps it as a JSON text under a single preference
 * key; accepted changes also reach the world services and the sound player. A new run is played by
 * putting Current() back to the defaults and calling Load on the same store. Since Current()
 * outlives each test, both fixtures reset it before and after. Much of the rest covers bad input:
 * refused values, damaged members and records that are no JSON text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/aside_copies.h"
#include "common/runtime_fixture.h"
#include "frame/settings_record.h"
#include "platform/engine/log.h"
#include "platform/engine/preference_store.h"
#include "platform/engine/sound.h"
#include "platform/voxel/voxel_world.h"

namespace {

using engine::PlayerSettings;

// A runtime with world services, so that applied settings have a world's settings to reach.
class SettingsRecordTest : public testing_support::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    prefs = engine::PreferenceStore::Open(":memory:", nullptr);
    ASSERT_TRUE(prefs);
    PlayerSettings::Current() = PlayerSettings::Defaults();
  }
  void TearDown() override {
    PlayerSettings::Current() = PlayerSettings::Defaults();
    RuntimeFixture::TearDown();
  }
  void HandServices(engine::Runtime& runtime) override { runtime.SetService(&world); }
  const PlayerSettings& S() { return PlayerSettings::Current(); }
  std::unique_ptr<engine::PreferenceStore> prefs;
  voxel::WorldServices world;
};

TEST_F(SettingsRecordTest, ChangesAreStoredAndComeBackInTheNextRun) {
  // Set returns an empty string on success and the reason for a refusal otherwise.
  EXPECT_EQ(SettingsRecord::Set(prefs.get(), "viewDistance", "10"), "");
  EXPECT_EQ(SettingsRecord::Set(prefs.get(), "masterVolume", "0.4"), "");
  EXPECT_EQ(SettingsRecord::Set(prefs.get(), "invertY", "on"), "");
  EXPECT_EQ(world.viewDistance, 10) << "applied at once";
  PlayerSettings::Current() = PlayerSettings::Defaults();  // a new run
  SettingsRecord::Load(*prefs);
  EXPECT_EQ(S().viewDistance, 10);
  EXPECT_FLOAT_EQ(S().masterVolume, 0.4f);
  EXPECT_TRUE(S().invertY);
  EXPECT_FALSE(engine::Log::Contains("setting"));
  SettingsRecord::ResetToDefaults(prefs.get());
  // Loading again proves the reset was stored: had it changed only memory, this would bring back
  // the 10 and the inverted axis.
  SettingsRecord::Load(*prefs);
  EXPECT_EQ(S().viewDistance, PlayerSettings::Defaults().viewDistance);
  EXPECT_FALSE(S().invertY);
}

TEST_F(SettingsRecordTest, AnActionNewerThanTheRecordStartsUnboundWhereItsKeyIsTaken) {
  // Stored before Sink existed, with Sink's usual key on the inventory.
  prefs->SetString(SettingsRecord::KEY_SETTINGS, R"({"key.inventory":"Shift","key.jump":"J"})");
  SettingsRecord::Load(*prefs);
  EXPECT_EQ(S().Key(engine::KeyAction::Inventory), "Shift") << "the player's binding stands";
  EXPECT_EQ(S().Key(engine::KeyAction::Jump), "J");
  EXPECT_EQ(S().Key(engine::KeyAction::Sink), "");
  // Saves the empty binding, so the next load has to accept an empty key as a valid value rather
  // than warn and replace it.
  SettingsRecord::Save(*prefs);
  PlayerSettings::Current() = PlayerSettings::Defaults();  // a new run
  SettingsRecord::Load(*prefs);
  EXPECT_EQ(S().Key(engine::KeyAction::Sink), "") << "unbound is kept, not a fault";
  EXPECT_EQ(S().Key(engine::KeyAction::Inventory), "Shift");
  EXPECT_FALSE(engine::Log::Contains("falls back"));
  // Where its key is free, it gets it.
  prefs->SetString(SettingsRecord::KEY_SETTINGS, R"({"key.jump":"J"})");
  // Inventory still holds Shift in Current() at this point. The record does not mention it, so
  // Load has to start from the defaults, not from the present values, for Shift to be free for
  // Sink.
  SettingsRecord::Load(*prefs);
  EXPECT_EQ(S().Key(engine::KeyAction::Sink), "Shift");
}

// Each fault is of another kind: a volume above 1, a number that is not offered, a text for a
// switch, a key that cannot be bound and a key used twice. For the double Q, Left keeps it and
// Right falls back.
TEST_F(SettingsRecordTest, ADamagedOrOutOfRangeMemberFallsBackAloneWithAWarning) {
  prefs->SetString(SettingsRecord::KEY_SETTINGS,
                   R"({"masterVolume":7,"effectsVolume":0.5,"viewDistance":5,"mute":"yes",)"
                   R"("fieldOfView":75,"key.jump":"F1","key.left":"Q","key.right":"Q"})");
  SettingsRecord::Load(*prefs);
  const PlayerSettings d = PlayerSettings::Defaults();
  EXPECT_FLOAT_EQ(S().masterVolume, d.masterVolume);
  EXPECT_EQ(S().viewDistance, d.viewDistance) << "5 is not one of the choices";
  EXPECT_EQ(S().mute, d.mute);
  EXPECT_EQ(S().Key(engine::KeyAction::Jump), d.Key(engine::KeyAction::Jump));
  EXPECT_FLOAT_EQ(S().effectsVolume, 0.5f) << "good members are kept";
  EXPECT_FLOAT_EQ(S().fieldOfView, 75);
  EXPECT_EQ(S().Key(engine::KeyAction::Left), "Q");
  EXPECT_EQ(S().Key(engine::KeyAction::Right), d.Key(engine::KeyAction::Right))
      << "two actions never share a key";
  // The warnings name every member that fell back, so a player or maintainer can tell which ones
  // were lost.
  for (const char* name : {"masterVolume", "viewDistance", "mute", "key.jump", "key.right"})
    EXPECT_TRUE(engine::Log::Contains(name)) << name;
  // The fixed record was written back, so the warnings do not repeat.
  engine::Log::Clear();
  SettingsRecord::Load(*prefs);
  EXPECT_FALSE(engine::Log::Contains("falls back"));
  // The good value survives the second load too, so the write-back kept it along with the repaired
  // members.
  EXPECT_FLOAT_EQ(S().effectsVolume, 0.5f);
}

TEST_F(SettingsRecordTest, ARecordThatIsNotJsonIsSetAsideAndTheDefaultsStart) {
  // The closing brace is missing. The readable 0.2 is not rescued: the whole text is put aside
  // unchanged and the volume starts at its default of 1.
  prefs->SetString(SettingsRecord::KEY_SETTINGS, "{\"masterVolume\":0.2");
  SettingsRecord::Load(*prefs);
  EXPECT_FLOAT_EQ(S().masterVolume, 1);
  EXPECT_EQ(testing_support::AsideTexts(*prefs, "settings"),
            std::vector<std::string>{"{\"masterVolume\":0.2"});
  EXPECT_TRUE(engine::Log::Contains("settings"));
}

// A record stored as an integer was taken for no record at all, without a word.
TEST_F(SettingsRecordTest, ARecordStoredAsAnIntegerIsSetAsideWithAWarning) {
  // The same key, but stored with the integer type instead of text.
  prefs->SetInt(SettingsRecord::KEY_SETTINGS, 8);
  SettingsRecord::Load(*prefs);
  EXPECT_EQ(S().viewDistance, PlayerSettings::Defaults().viewDistance);
  EXPECT_TRUE(engine::Log::Contains("an integer, not a record"));
  std::vector<std::string> aside;
  // Looks for keys that begin with the aside prefix and checks that the copy is still an integer
  // 8, not turned into text.
  for (const engine::PreferenceValue& v : prefs->All())
    if (v.key.rfind("settings.corrupt-", 0) == 0 && !v.isText && v.integer == 8)
      aside.push_back(v.key);
  EXPECT_EQ(aside.size(), 1u) << "kept as it was";
  // The value was moved, not copied: with the key gone, the next load finds no bad record to warn
  // about again.
  EXPECT_FALSE(prefs->HasKey(SettingsRecord::KEY_SETTINGS));
}

// Each error is matched as a part of the message, so the wording around it may change. The cases
// cover a number off the list, out of range and unreadable, a bad switch word, a key that cannot
// be bound and an unknown name.
TEST_F(SettingsRecordTest, SetRefusesWhatASettingCannotHoldAndSwapsAKeyInUse) {
  struct Case {
    const char* name;
    const char* value;
    const char* error;
  } cases[] = {
      {"viewDistance", "7", "takes one of 2, 3, 4, 6, 8, 10, 12, 14, 16"},
      {"masterVolume", "1.5", "from 0 to 1"},
      {"masterVolume", "loud", "from 0 to 1"},
      {"fieldOfView", "nan", "from 50 to 100"},
      {"mute", "maybe", "on or off"},
      {"key.jump", "Escape", "A to Z, Space or Shift"},
      {"volume", "1", "unknown setting"},
  };
  for (const Case& c : cases) {
    const std::string error = SettingsRecord::Set(prefs.get(), c.name, c.value);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << " " << c.value << ": " << error;
  }
  EXPECT_EQ(SettingsRecord::ToJson(), [] {
    PlayerSettings::Current() = PlayerSettings::Defaults();
    return SettingsRecord::ToJson();
  }()) << "nothing refused was kept";
  // The store started empty, so a missing key shows that no refused change caused a write.
  EXPECT_FALSE(prefs->HasKey(SettingsRecord::KEY_SETTINGS));

  // E is the inventory's default key and W is Forward's. Taking E hands W to the inventory, so
  // both actions stay bound and no key is shared.
  ASSERT_EQ(SettingsRecord::Set(prefs.get(), "key.forward", "E"), "");
  EXPECT_EQ(S().Key(engine::KeyAction::Forward), "E");
  EXPECT_EQ(S().Key(engine::KeyAction::Inventory), "W") << "the two swapped";
}

TEST_F(SettingsRecordTest, StepsStayOnTheGridAndWithinTheRange) {
  const SettingsRecord::Entry& volume = *SettingsRecord::Find("masterVolume");
  for (int i = 0; i < 3; ++i)
    SettingsRecord::Step(prefs.get(), volume, -1);
  // Three steps of 0.1 down from 1. The literal is a double, and 0.7f widened to double is about
  // 0.69999999, so the JSON has to hold the tidy decimal and not the raw float.
  EXPECT_EQ(SettingsRecord::ToJson()["masterVolume"], 0.7);
  EXPECT_EQ(SettingsRecord::Text(volume), "70%");
  // Three steps are enough to get back to 1; the other seventeen press against the upper limit.
  for (int i = 0; i < 20; ++i)
    SettingsRecord::Step(prefs.get(), volume, +1);
  EXPECT_FLOAT_EQ(S().masterVolume, 1);
  const SettingsRecord::Entry& view = *SettingsRecord::Find("viewDistance");
  // Steps go along the list of choices, not by a fixed amount: from the default 6 to 8, then down
  // through 6, 4 and 3 to 2, where the remaining presses change nothing.
  SettingsRecord::Step(prefs.get(), view, +1);
  EXPECT_EQ(S().viewDistance, 8);
  for (int i = 0; i < 10; ++i)
    SettingsRecord::Step(prefs.get(), view, -1);
  EXPECT_EQ(S().viewDistance, 2);
  // A switch takes a step as well: up from off turns it on.
  SettingsRecord::Step(prefs.get(), *SettingsRecord::Find("mute"), +1);
  EXPECT_TRUE(S().mute);
}

// The device clock by default, always day, or a day of so many minutes: kept, shown in words,
// stepped through in the popup's order, and only those.
TEST_F(SettingsRecordTest, TimeOfDayIsTheClockAlwaysDayOrADayOfSomeMinutes) {
  // The value is 0 for the clock, -1 for always day, or the length of the day in minutes. The step
  // order is not numeric, as -1 comes right after 0.
  const SettingsRecord::Entry& time = *SettingsRecord::Find("timeOfDay");
  EXPECT_EQ(S().timeOfDay, 0);
  EXPECT_EQ(SettingsRecord::Text(time), "Clock");
  // The last entry repeats because a step past the end stays at 60 minutes and does not wrap round
  // to Clock.
  const char* steps[] = {"Day", "10 min", "20 min", "40 min", "60 min", "60 min"};
  for (const char* shown : steps) {
    SettingsRecord::Step(prefs.get(), time, +1);
    EXPECT_EQ(SettingsRecord::Text(time), shown);
  }
  EXPECT_EQ(SettingsRecord::Set(prefs.get(), "timeOfDay", "-1"), "");
  EXPECT_EQ(S().timeOfDay, -1);
  const std::string refused = SettingsRecord::Set(prefs.get(), "timeOfDay", "15");
  // The refusal lists each value with its label, in the same order as the steps.
  EXPECT_NE(refused.find("0 (Clock), -1 (Day), 10 (10 min), 20 (20 min)"), std::string::npos)
      << refused;
  // The refused 15 leaves the earlier choice in place.
  EXPECT_EQ(S().timeOfDay, -1);
  PlayerSettings::Current() = PlayerSettings::Defaults();  // a new run
  SettingsRecord::Load(*prefs);
  EXPECT_EQ(S().timeOfDay, -1);
  prefs->SetString(SettingsRecord::KEY_SETTINGS, R"({"timeOfDay":7,"masterVolume":0.5})");
  SettingsRecord::Load(*prefs);
  // The value before this load was -1, so 0 shows that a bad member takes the default and not the
  // last setting.
  EXPECT_EQ(S().timeOfDay, 0) << "a day of 7 minutes is not offered";
  EXPECT_FLOAT_EQ(S().masterVolume, 0.5f);
}

}  // namespace

// The volumes and mute are the sound player's own state: a change, a load and a new player
// all reach the player the running runtime plays through.
class SettingsSoundTest : public testing_support::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    prefs = engine::PreferenceStore::Open(":memory:", nullptr);
    ASSERT_TRUE(prefs);
    PlayerSettings::Current() = PlayerSettings::Defaults();
    rt().SetSound(&sound);
  }
  void TearDown() override {
    // The runtime holds a plain pointer to a member of this fixture, so it is detached before the
    // member is destroyed.
    rt().SetSound(nullptr);
    PlayerSettings::Current() = PlayerSettings::Defaults();
    RuntimeFixture::TearDown();
  }
  std::unique_ptr<engine::PreferenceStore> prefs;
  engine::RecordingSound sound;
};

TEST_F(SettingsSoundTest, VolumesAndMuteReachTheSoundPlayer) {
  EXPECT_EQ(SettingsRecord::Set(prefs.get(), "masterVolume", "0.4"), "");
  EXPECT_EQ(SettingsRecord::Set(prefs.get(), "effectsVolume", "0.5"), "");
  EXPECT_FLOAT_EQ(sound.Volume(engine::SoundChannel::Master), 0.4f);
  // The gain for effects is master times effects: 0.4 * 0.5 = 0.2. Mute is kept apart from the
  // volumes.
  EXPECT_FLOAT_EQ(sound.EffectsGain(), 0.2f);
  EXPECT_EQ(SettingsRecord::Set(prefs.get(), "mute", "on"), "");
  EXPECT_TRUE(sound.Muted());

  // The next run: the stored values reach a fresh player once it is set.
  engine::RecordingSound next;
  rt().SetSound(&next);
  PlayerSettings::Current() = PlayerSettings::Defaults();
  SettingsRecord::Load(*prefs);
  EXPECT_TRUE(next.Muted());
  EXPECT_FLOAT_EQ(next.Volume(engine::SoundChannel::Effects), 0.5f);
  // The local player is destroyed at the end of this test body, before TearDown runs, so the
  // runtime must be pointed back at the fixture's player here.
  rt().SetSound(&sound);

  // The fixture's player was muted earlier in the test, so the reset has to reach the player
  // itself: mute off and a gain of 1 * 1.
  SettingsRecord::ResetToDefaults(prefs.get());
  EXPECT_FALSE(sound.Muted());
  EXPECT_FLOAT_EQ(sound.EffectsGain(), 1.0f);
}
