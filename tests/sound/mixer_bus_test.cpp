// The mix bus under overload: what a busy battle asks of the mixer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "platform/sdl/mixer.h"
#include "sound/sound_manager.h"

namespace platform {
namespace {

// A loud square wave at the mixer's rate: 0.8 for 10 frames, -0.8 for 10.
const std::vector<float>& Square() {
  static const std::vector<float> samples = [] {
    std::vector<float> s(2000);
    for (size_t i = 0; i < s.size(); ++i) s[i] = (i / 10) % 2 ? -0.8f : 0.8f;
    return s;
  }();
  return samples;
}

Voice Loud(const std::vector<float>& samples, int rate) {
  Voice v;
  v.clip = {samples.data(), static_cast<int>(samples.size()), 1, rate};
  v.playing = true;
  v.loop = true;
  return v;
}

TEST(MixBus, ManyLoudVoicesAreHeldBelowFullScaleWithoutWrapping) {
  const Mixer mixer(1000, 2);
  std::vector<Voice> voices(12, Loud(Square(), 1000));
  std::vector<float> out(2 * 400);
  mixer.Mix(voices, out);
  std::vector<std::int16_t> pcm(out.size());
  Mixer::ToS16(out, pcm);
  for (size_t i = 0; i < out.size(); ++i) {
    // While the gain comes down the knee holds the sum under full scale;
    // after that the limit itself holds.
    ASSERT_LE(std::fabs(out[i]), 1.0f) << i;
    if (i >= 2 * 50) {
      ASSERT_LE(std::fabs(out[i]), Mixer::kLimit + 1e-6f) << i;
    }
    // The square's sign survives: a sum of 9.6 did not wrap to a negative.
    const bool high = (i / 2 / 10) % 2 == 0;
    EXPECT_EQ(pcm[i] > 0, high) << i;
    EXPECT_NE(pcm[i], 0) << i;
  }
  EXPECT_LT(mixer.LimiterGain(), 0.1f);
}

// Loud inputs at the device's rate: the limiter's gain read after every
// sample never moves by more than its bound, the output never passes full
// scale, and once the attack is over it stays within the limit.
TEST(MixBus, LimiterGainNeverStepsFromOneSampleToTheNext) {
  constexpr int kRate = 48000;
  struct Row {
    const char* name;
    std::vector<float> clip;
    int voices;
    float lowestAtMost;  // the gain must come down at least this far
  };
  auto tone = [](float amplitude, float hz, float seconds) {
    std::vector<float> s(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i) {
      s[i] = amplitude * std::sin(2 * 3.14159265f * hz * static_cast<float>(i) / kRate);
    }
    return s;
  };
  auto bursts = [] {
    // 30 ms at 0.9, 70 ms of silence, over and over: blast after blast.
    std::vector<float> s(kRate / 2, 0.0f);
    for (size_t i = 0; i < s.size(); ++i) {
      if (i % 4800 < 1440) s[i] = (i / 24) % 2 ? 0.9f : -0.9f;
    }
    return s;
  };
  auto click = [] {
    std::vector<float> s(kRate / 4, 0.0f);
    s[100] = 1.0f;
    s[101] = -1.0f;
    return s;
  };
  const std::vector<Row> rows = {
      {"a step to a sum of 9.6", std::vector<float>(kRate / 4, 0.8f), 12, 0.1f},
      {"a loud low tone", tone(0.9f, 60, 0.4f), 4, 0.3f},
      {"a loud high tone", tone(0.9f, 5000, 0.3f), 6, 0.2f},
      {"bursts and gaps", bursts(), 5, 0.25f},
      {"one huge click", click(), 40, 0.99f},
      {"a sum of 40", std::vector<float>(kRate / 5, 1.0f), 40, 0.03f},
  };
  for (const Row& row : rows) {
    const Mixer mixer(kRate, 2);
    std::vector<Voice> voices(static_cast<size_t>(row.voices), Loud(row.clip, kRate));
    for (Voice& v : voices) v.loop = false;
    float gain = mixer.LimiterGain();
    float lowest = 1, biggestStep = 0, peak = 0, settledPeak = 0;
    std::vector<float> frame(2);
    // Past the end, so that the recovery is read too.
    const int frames = static_cast<int>(row.clip.size()) + kRate * 5 / 2;
    for (int f = 0; f < frames; ++f) {
      mixer.Mix(voices, frame);
      const float now = mixer.LimiterGain();
      biggestStep = std::max(biggestStep, std::fabs(now - gain));
      gain = now;
      lowest = std::min(lowest, now);
      for (float s : frame) {
        peak = std::max(peak, std::fabs(s));
        if (f > kRate * 3 / 100) settledPeak = std::max(settledPeak, std::fabs(s));
      }
    }
    EXPECT_LE(biggestStep, mixer.MaxGainStep() + 1e-7f) << row.name;
    EXPECT_LT(mixer.MaxGainStep(), 0.02f) << row.name << ": a step of 2 % at most";
    EXPECT_LE(lowest, row.lowestAtMost) << row.name << ": the limiter did work";
    EXPECT_LE(peak, 1.0f) << row.name;
    if (row.clip.size() > static_cast<size_t>(kRate / 10) && std::string(row.name) != "bursts and gaps") {
      EXPECT_LE(settledPeak, Mixer::kLimit * 1.001f) << row.name << ": within a hundredth of a dB";
    }
    EXPECT_EQ(gain, 1.0f) << row.name << ": back to full once it is over";
  }
}

TEST(MixBus, KneeIsTheIdentityUpToTheLimitThenBendsBelowFullScale) {
  for (float x : {0.0f, 0.3f, -0.5f, Mixer::kLimit, -Mixer::kLimit}) EXPECT_EQ(Mixer::Knee(x), x);
  float previous = Mixer::kLimit;
  for (float x : {0.95f, 1.2f, 2.0f, 10.0f, 1e6f, std::numeric_limits<float>::infinity()}) {
    const float y = Mixer::Knee(x);
    EXPECT_GE(y, previous) << x;
    EXPECT_LE(y, 1.0f) << x;
    EXPECT_EQ(Mixer::Knee(-x), -y) << x;
    previous = y;
  }
  EXPECT_EQ(Mixer::Knee(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(MixBus, QuietMixPassesUntouchedAndGainRecoversAfterOverload) {
  const Mixer mixer(1000, 1);
  const std::vector<float> quiet(3000, 0.2f);
  std::vector<Voice> voices = {Loud(quiet, 1000), Loud(quiet, 1000)};
  std::vector<float> out(100);
  mixer.Mix(voices, out);
  for (float s : out) EXPECT_EQ(s, 0.4f);

  // A burst of overload, then the quiet pair again: ducked at first, back to
  // the exact sum within two seconds.
  std::vector<Voice> burst(8, Loud(Square(), 1000));
  mixer.Mix(burst, out);
  mixer.Mix(voices, out);
  EXPECT_LT(out[0], 0.2f);
  std::vector<float> later(2000);
  mixer.Mix(voices, later);
  EXPECT_EQ(later.back(), 0.4f);
  EXPECT_EQ(mixer.LimiterGain(), 1.0f);
}

TEST(MixBus, BrokenSamplesBecomeSilenceNotNoise) {
  const Mixer mixer(1000, 1);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<float> broken = {0.1f, nan, inf, -inf, 0.1f, 0.1f};
  std::vector<Voice> voices = {Loud(broken, 1000)};
  voices[0].loop = false;
  std::vector<float> out(6);
  mixer.Mix(voices, out);
  for (float s : out) EXPECT_TRUE(std::isfinite(s));
  EXPECT_FLOAT_EQ(out[4], 0.1f) << "bad samples do not silence the rest";
  EXPECT_FLOAT_EQ(out[5], 0.1f);

  const std::vector<float> in = {nan, inf, -inf, 2.0f, -2.0f};
  std::vector<std::int16_t> pcm(in.size());
  Mixer::ToS16(in, pcm);
  EXPECT_EQ(pcm, (std::vector<std::int16_t>{0, 32767, -32767, 32767, -32767}));
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

std::shared_ptr<engine::AudioClip> ShippedClip(const std::string& name) {
  std::ifstream in(std::string(BS_ASSET_DIR) + "/Sounds/" + name + ".wav", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return engine::DecodeWav(bytes, name);
}

struct Start {
  const char* clip;
  float volume;  // as the sound table plays it
  double at;     // seconds
  bool loop;
};

// Mixes the starts for seconds and answers the limiter's lowest gain.
float LowestGain(const std::vector<Start>& starts, double seconds) {
  const int rate = 48000;
  const Mixer mixer(rate, 2);
  std::vector<std::shared_ptr<engine::AudioClip>> clips;
  std::vector<Voice> voices;
  for (const Start& s : starts) {
    clips.push_back(ShippedClip(s.clip));
    EXPECT_NE(clips.back(), nullptr) << s.clip;
    if (!clips.back()) return 0;
    Voice v;
    const auto& c = *clips.back();
    v.clip = {c.samples.data(), static_cast<int>(c.frames()), c.channels, c.frequency};
    v.volume = s.volume;
    v.loop = s.loop;
    voices.push_back(v);
  }
  float lowest = 1;
  std::vector<float> out(2 * rate / 100);  // 10 ms blocks
  for (int block = 0; block < seconds * 100; ++block) {
    for (size_t i = 0; i < starts.size(); ++i) {
      if (!voices[i].playing && voices[i].position == 0 && block >= starts[i].at * 100) voices[i].playing = true;
    }
    mixer.Mix(voices, out);
    lowest = std::min(lowest, mixer.LimiterGain());
  }
  return lowest;
}

// What a player hears most of a battle: the ambience, both engines, and a
// shot, a burst and a blast or two at a time. The clips' levels leave room
// for that, so the limiter stays out of it; only a pile-up of many blasts
// at once is held back by it.
TEST(MixBus, ShippedClipsLeaveHeadroomForAnOrdinaryMoment) {
  const std::vector<Start> ordinary = {
      {"WarAmbience", 0.5f, 0, true},       {"TankMove", 0.2f, 0, true},       {"TruckMove", 0.2f, 0, true},
      {"Rifle", 0.6f, 0.1, false},          {"MG42", 0.5f, 0.15, false},       {"TankShoot", 0.6f, 0.3, false},
      {"ExplosionBig", 0.6f, 0.5, false},   {"Thompson", 0.4f, 0.6, false},    {"FireExplosion2", 0.6f, 0.9, false},
      {"Sniper", 0.6f, 1.2, false},         {"Rocket", 1.0f, 1.4, false},      {"MortarFire", 1.0f, 1.7, false},
  };
  EXPECT_EQ(LowestGain(ordinary, 3), 1.0f);

  std::vector<Start> pileUp = ordinary;
  for (double at : {0.5, 0.52, 0.54, 0.56, 0.58}) {
    pileUp.push_back({"ExplosionBig", 0.6f, at, false});
    pileUp.push_back({"TankShoot", 0.6f, at, false});
  }
  const float gain = LowestGain(pileUp, 3);
  EXPECT_LT(gain, 1.0f);
  EXPECT_GT(gain, 0.3f) << "a pile-up is turned down, not crushed";
}

// A barrage as the battle's sound table starts it: a heavy shell and a
// tank gun going off together in every simulation frame for a second
// beside the camera, over the ambience and the engines, each start sharing the
// loudness of the same clip's starts just before it. The limiter then
// stays within half a decibel, where the same starts each at its full
// level would drive it well down.
TEST(MixBus, ABarrageSharingItsLoudnessStaysClearOfTheLimiter) {
  const std::vector<Start> bed = {
      {"WarAmbience", 0.5f, 0, true}, {"TankMove", 0.2f, 0, true}, {"TruckMove", 0.2f, 0, true}};
  std::vector<Start> full = bed, shared = bed;
  std::map<std::string, SoundManager::Crowd> crowds;
  constexpr float kVolume = 0.6f;  // both clips' volume in the sound table
  for (int frame = 10; frame <= 35; ++frame) {
    const double at = frame * 0.04;
    for (const char* clip : {"ExplosionBig", "TankShoot"}) {
      SoundManager::Crowd& crowd = crowds[clip];
      const float gain = SoundManager::CrowdGain(crowd, frame, kVolume);
      crowd.Add(frame, kVolume);
      full.push_back({clip, kVolume, at, false});
      shared.push_back({clip, kVolume * gain, at, false});
    }
  }
  EXPECT_LT(LowestGain(full, 3), 0.85f) << "the barrage at full level needs the limiter";
  EXPECT_GT(LowestGain(shared, 3), 0.944f);
}

}  // namespace
}  // namespace platform
