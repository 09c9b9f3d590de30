// The mix bus under overload: what a busy battle asks of the mixer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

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
