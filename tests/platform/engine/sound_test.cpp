/*
 * Checks the volume arithmetic and the request log of RecordingSound. The effects gain is the
 * master volume times the effects volume, or zero while muted, and requests are kept in order up
 * to kKeep.
 */
#include "platform/engine/sound.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Sound, VolumesAreClampedAndMuteSilencesWithoutForgettingThem) {
  engine::RecordingSound s;
  EXPECT_EQ(s.EffectsGain(), 1);
  s.SetVolume(engine::SoundChannel::Master, 0.5f);
  s.SetVolume(engine::SoundChannel::Effects, 2);
  EXPECT_EQ(s.Volume(engine::SoundChannel::Effects), 1);
  EXPECT_FLOAT_EQ(s.EffectsGain(), 0.5f);
  // Clamped to 0; unclamped, the gain would be -0.5.
  s.SetVolume(engine::SoundChannel::Effects, -1);
  EXPECT_EQ(s.EffectsGain(), 0);
  s.SetVolume(engine::SoundChannel::Effects, 0.5f);
  s.SetMuted(true);
  EXPECT_EQ(s.EffectsGain(), 0);
  s.SetMuted(false);
  // Both stored volumes survived the mute: 0.5 * 0.5 = 0.25.
  EXPECT_FLOAT_EQ(s.EffectsGain(), 0.25f);
}

TEST(Sound, TheRecorderKeepsRequestsInOrderAndDropsTheOldestBeyondItsLimit) {
  engine::RecordingSound s;
  s.Play("ui_press");
  s.PlayAt("explosion", {1e9, 2, 3}, 0.5f);
  ASSERT_EQ(s.Requests().size(), 2u);
  EXPECT_FALSE(s.Requests()[0].positional);
  EXPECT_TRUE(s.Requests()[1].positional);
  EXPECT_EQ(s.Requests()[1].position, (engine::Vec3d{1e9, 2, 3}));
  EXPECT_EQ(s.Requests()[1].volume, 0.5f);
  // Adding kKeep requests to the two already held pushes out exactly those two, leaving "n0" as
  // the oldest.
  for (size_t i = 0; i < engine::RecordingSound::kKeep; ++i)
    s.Play("n" + std::to_string(i));
  EXPECT_EQ(s.Requests().size(), engine::RecordingSound::kKeep);
  EXPECT_EQ(s.Requests().front().name, "n0");
  EXPECT_EQ(s.Requests().back().name, "n" + std::to_string(engine::RecordingSound::kKeep - 1));
}

}  // namespace
