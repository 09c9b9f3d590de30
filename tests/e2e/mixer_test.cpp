#include "platform/sdl/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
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

TEST(Mixer, PanWeighsTheChannelsAtTheSamePower) {
  const Mixer mixer(1000, 2);
  struct Row {
    float pan, left, right;
  };
  const Row rows[] = {
      {0.0f, 1.0f, 1.0f},
      {-1.0f, std::sqrt(2.0f), 0.0f},
      {1.0f, 0.0f, std::sqrt(2.0f)},
      {-0.5f, std::sqrt(1.5f), std::sqrt(0.5f)},
      {0.5f, std::sqrt(0.5f), std::sqrt(1.5f)},
      {-7.0f, std::sqrt(2.0f), 0.0f},  // beyond the side: at the side
  };
  for (const Row& row : rows) {
    std::vector<Voice> voices = {RampVoice(0.5f)};
    voices[0].pan = row.pan;
    const std::vector<float> out = Mix(mixer, voices, 4);
    for (int f = 0; f < 4; ++f) {
      EXPECT_FLOAT_EQ(out[f * 2], kRamp[f] * 0.5f * row.left) << row.pan << " frame " << f;
      EXPECT_FLOAT_EQ(out[f * 2 + 1], kRamp[f] * 0.5f * row.right) << row.pan << " frame " << f;
    }
  }
  // A mono output has no side to pan to.
  const Mixer mono(1000, 1);
  std::vector<Voice> voices = {RampVoice(1)};
  voices[0].pan = -1;
  EXPECT_FLOAT_EQ(Mix(mono, voices, 1)[0], kRamp[0]);
}

TEST(Mixer, AttenuationScalesAndAMovingSourceGlidesInsteadOfStepping) {
  const Mixer mixer(1000, 2);
  const std::vector<float> flat(1000, 0.5f);
  Voice v;
  v.clip = {flat.data(), static_cast<int>(flat.size()), 1, 1000};
  v.playing = true;
  v.attenuation = 0.5f;
  std::vector<Voice> voices = {v};
  std::vector<float> out = Mix(mixer, voices, 10);
  for (float s : out) EXPECT_FLOAT_EQ(s, 0.25f);
  // The source swings hard right: over the next block the left channel
  // falls and the right rises frame by frame, ending where they belong.
  voices[0].pan = 1;
  voices[0].attenuation = 1;
  out = Mix(mixer, voices, 10);
  for (int f = 1; f < 10; ++f) {
    EXPECT_LT(out[f * 2], out[(f - 1) * 2]) << f;
    EXPECT_GT(out[f * 2 + 1], out[(f - 1) * 2 + 1]) << f;
    EXPECT_LT(std::fabs(out[f * 2] - out[(f - 1) * 2]), 0.05f) << f;
  }
  EXPECT_NEAR(out[18], 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(out[19], 0.5f * std::sqrt(2.0f));
  out = Mix(mixer, voices, 3);
  EXPECT_NEAR(out[0], 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(out[1], 0.5f * std::sqrt(2.0f));
}

TEST(Mixer, CutoffDullsHighSoundsMoreThanLowOnes) {
  const int rate = 48000;
  const Mixer mixer(rate, 1);
  auto rms = [&](float hz, float cutoff) {
    std::vector<float> tone(rate / 4);
    for (std::size_t i = 0; i < tone.size(); ++i) {
      tone[i] = 0.5f * std::sin(2 * 3.14159265f * hz * static_cast<float>(i) / rate);
    }
    Voice v;
    v.clip = {tone.data(), static_cast<int>(tone.size()), 1, rate};
    v.playing = true;
    v.cutoff = cutoff;
    std::vector<Voice> voices = {v};
    const std::vector<float> out = Mix(mixer, voices, rate / 4);
    double sum = 0;
    for (std::size_t i = out.size() / 2; i < out.size(); ++i) sum += static_cast<double>(out[i]) * out[i];
    return std::sqrt(sum / static_cast<double>(out.size() / 2));
  };
  const double open = rms(5000, 0);
  EXPECT_NEAR(open, 0.5 / std::sqrt(2.0), 1e-3);
  EXPECT_NEAR(rms(5000, 30000), open, 1e-6) << "a corner above the band is no filter";
  EXPECT_LT(rms(5000, 1000), 0.3 * open);
  EXPECT_GT(rms(200, 1000), 0.9 * rms(200, 0));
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
