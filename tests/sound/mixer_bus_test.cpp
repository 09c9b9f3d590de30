// The mix bus under overload: what a busy battle asks of the mixer.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "platform/sdl/mixer.h"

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
    ASSERT_LE(std::fabs(out[i]), Mixer::kLimit + 1e-6f) << i;
    // The square's sign survives: a sum of 9.6 did not wrap to a negative.
    const bool high = (i / 2 / 10) % 2 == 0;
    EXPECT_EQ(pcm[i] > 0, high) << i;
    EXPECT_NE(pcm[i], 0) << i;
  }
  EXPECT_LT(mixer.LimiterGain(), 0.1f);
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

}  // namespace
}  // namespace platform
