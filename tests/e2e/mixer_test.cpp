/*
 * Runs Mixer over short clips whose samples are known, so each output value can be worked out by
 * hand. A Voice carries the clip, the volume and the play state; Mix writes interleaved output and
 * moves each playing voice's position, which is counted in clip frames and not output frames.
 * Voices are passed by reference and keep their state between calls, so a second call goes on
 * where the first one stopped. Advance moves the same state without producing sound.
 */
#include "platform/sdl/mixer.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

// A known clip: eight mono frames at 1000 Hz.
const std::vector<float> kRamp = {0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.06f, 0.07f, 0.08f};

// The clip is given a pointer into kRamp, which lives as long as the program. Every frame of the
// ramp has its own non-zero value, so a sample shows which frame it came from.
Voice RampVoice(float volume) {
  Voice v;
  v.clip = {kRamp.data(), static_cast<int>(kRamp.size()), 1, 1000};
  v.volume = volume;
  v.playing = true;
  return v;
}

std::vector<float> Mix(const Mixer& mixer, std::vector<Voice>& voices, int frames) {
  // Starts from 99 and not from 0, so a mixer that added to the buffer or left part of it
  // unwritten would fail even the silence checks.
  std::vector<float> out(static_cast<std::size_t>(frames) * mixer.Channels(), 99.0f);
  mixer.Mix(voices, out);
  return out;
}

TEST(Mixer, PlaysAKnownClipOnBothChannelsAtItsVolume) {
  const Mixer mixer(1000, 2);
  struct Row {
    float volume;
    float scale;
  };
  // A negative volume counts as 0 and does not invert the wave. Silent voices still move on: the
  // position is 4 in every row.
  for (const Row& row : {Row{1.0f, 1.0f}, Row{0.5f, 0.5f}, Row{0.0f, 0.0f}, Row{-1.0f, 0.0f}}) {
    std::vector<Voice> voices = {RampVoice(row.volume)};
    const std::vector<float> out = Mix(mixer, voices, 4);
    for (int f = 0; f < 4; ++f) {
      const float want = kRamp[f] * row.scale;
      EXPECT_FLOAT_EQ(out[f * 2], want) << row.volume << " frame " << f;
      EXPECT_FLOAT_EQ(out[f * 2 + 1], want) << row.volume << " frame " << f;
    }
    EXPECT_DOUBLE_EQ(voices[0].position, 4.0);
    EXPECT_TRUE(voices[0].playing);
  }
}

TEST(Mixer, StopsAtTheEndOrLoops) {
  const Mixer mixer(1000, 1);
  std::vector<Voice> voices = {RampVoice(1), RampVoice(1)};
  voices[1].loop = true;
  voices[0].position = voices[1].position = 6;
  const std::vector<float> out = Mix(mixer, voices, 4);
  // Voice 0 plays frames 6 and 7 then stops; voice 1 goes on with 0 and 1.
  EXPECT_FLOAT_EQ(out[0], 2 * 0.07f);
  EXPECT_FLOAT_EQ(out[1], 2 * 0.08f);
  EXPECT_FLOAT_EQ(out[2], 0.01f);
  EXPECT_FLOAT_EQ(out[3], 0.02f);
  EXPECT_FALSE(voices[0].playing);
  // A finished voice rests at the clip's length, 8, and is not rewound to 0.
  EXPECT_DOUBLE_EQ(voices[0].position, 8.0);
  EXPECT_TRUE(voices[1].playing);
  EXPECT_DOUBLE_EQ(voices[1].position, 2.0);
}

TEST(Mixer, PausedVoiceIsSilentAndKeepsItsPosition) {
  const Mixer mixer(1000, 2);
  std::vector<Voice> voices = {RampVoice(1)};
  Mix(mixer, voices, 3);
  voices[0].paused = true;
  for (float s : Mix(mixer, voices, 4)) EXPECT_EQ(s, 0.0f);
  EXPECT_DOUBLE_EQ(voices[0].position, 3.0);
  // Advance respects the pause too; 100 frames would otherwise run far past the end of the clip.
  mixer.Advance(voices, 100);
  EXPECT_DOUBLE_EQ(voices[0].position, 3.0);
  voices[0].paused = false;
  EXPECT_FLOAT_EQ(Mix(mixer, voices, 1)[0], 0.04f);
}

TEST(Mixer, ResamplesLinearlyAndSumsVoices) {
  const Mixer mixer(2000, 1);  // twice the clip's rate: halfway frames in between
  std::vector<Voice> voices = {RampVoice(1), RampVoice(0.5f)};
  const std::vector<float> out = Mix(mixer, voices, 4);
  // Each output frame steps 1000 / 2000 = 0.5 clip frames, so the positions are 0, 0.5, 1 and 1.5.
  // Position 0.5 lies halfway between 0.01 and 0.02, giving 0.015. The volumes 1 and 0.5 add up to
  // the factor 1.5.
  const float wants[] = {0.01f, 0.015f, 0.02f, 0.025f};
  for (int f = 0; f < 4; ++f) EXPECT_FLOAT_EQ(out[f], wants[f] * 1.5f) << f;
  EXPECT_DOUBLE_EQ(voices[0].position, 2.0);
}

TEST(Mixer, StereoClipKeepsItsChannelsAndMasterVolumeScalesAll) {
  Mixer mixer(1000, 2);
  const std::vector<float> stereo = {0.1f, -0.1f, 0.2f, -0.2f};
  Voice v;
  // Two frames of two channels: the length is counted in frames, not in the four samples.
  v.clip = {stereo.data(), 2, 2, 1000};
  v.playing = true;
  std::vector<Voice> voices = {v};
  mixer.SetMasterVolume(0.5f);
  const std::vector<float> out = Mix(mixer, voices, 2);
  EXPECT_FLOAT_EQ(out[0], 0.05f);
  EXPECT_FLOAT_EQ(out[1], -0.05f);
  EXPECT_FLOAT_EQ(out[2], 0.1f);
  EXPECT_FLOAT_EQ(out[3], -0.1f);
}

TEST(Mixer, IgnoresVoicesWithoutUsableClips) {
  const Mixer mixer(1000, 1);
  std::vector<Voice> voices(3);
  voices[0].playing = true;  // no samples
  voices[1] = RampVoice(1);
  voices[1].clip.rate = 0;
  voices[2] = RampVoice(1);
  voices[2].playing = false;
  for (float s : Mix(mixer, voices, 4)) EXPECT_EQ(s, 0.0f);
}

TEST(Mixer, AdvanceMovesPlayPositionsLikeMixing) {
  const Mixer mixer(1000, 2);
  std::vector<Voice> mixed = {RampVoice(1), RampVoice(1)};
  mixed[1].loop = true;
  // Copied before either call, so both sets start from the same state.
  std::vector<Voice> advanced = mixed;
  Mix(mixer, mixed, 11);
  mixer.Advance(advanced, 11);
  for (int i = 0; i < 2; ++i) {
    EXPECT_DOUBLE_EQ(advanced[i].position, mixed[i].position) << i;
    EXPECT_EQ(advanced[i].playing, mixed[i].playing) << i;
  }
  EXPECT_FALSE(advanced[0].playing);
  // 11 frames into a loop of 8 leave position 3.
  EXPECT_DOUBLE_EQ(advanced[1].position, 3.0);
}

TEST(Mixer, ConvertsToSixteenBitsWithClipping) {
  const std::vector<float> in = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 3.0f, -3.0f};
  std::vector<std::int16_t> out(in.size());
  Mixer::ToS16(in, out);
  // The scale is 32767 and halves round away from zero: 0.5 gives 16383.5, stored as 16384. Input
  // beyond 1 or -1 is held at the limit, so -3 gives -32767 and not -32768.
  const std::vector<std::int16_t> want = {0, 16384, -16384, 32767, -32767, 32767, -32767};
  EXPECT_EQ(out, want);
}

}  // namespace
}  // namespace platform
