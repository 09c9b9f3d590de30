/*
 * Checks how SdlAudio::Update moves voices in its two modes. With a device, it mixes ahead until
 * the queue holds kLatencySeconds of sound, so positions follow the queue; without one, they
 * follow the seconds passed in. Open decides the mode from SDL's driver setting, which therefore
 * has to be in place before the call.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_env.h"

namespace platform {
namespace {

std::vector<float> Tone(int frames) {
  std::vector<float> s(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) s[i] = static_cast<float>(i % 100) / 200.0f;
  return s;
}

class SdlAudioTest : public ::testing::Test {
 protected:
  // Runs after the test's local SdlAudio is gone and shuts SDL down, so the next test's Open
  // chooses a driver afresh.
  void TearDown() override { SDL_Quit(); }
};

TEST_F(SdlAudioTest, DummyDeviceTakesQueuedSoundAndAdvancesVoices) {
  e2e::UseHeadlessDrivers();
  SdlAudio audio;
  std::string error;
  ASSERT_TRUE(audio.Open(error)) << error;
  EXPECT_TRUE(audio.HasDevice());
  const std::vector<float> samples = Tone(SdlAudio::kRate);
  std::vector<Voice> voices(1);
  voices[0].clip = {samples.data(), SdlAudio::kRate, 1, SdlAudio::kRate};
  voices[0].playing = true;
  audio.Update(voices, 0.016);
  // The first update fills the queue to the latency target.
  EXPECT_NEAR(voices[0].position, SdlAudio::kLatencySeconds * SdlAudio::kRate, 1.0);
  const double before = voices[0].position;
  audio.Update(voices, 0.016);
  // How much the device has taken since the first update depends on real time, so only an upper
  // bound can be checked.
  EXPECT_LE(voices[0].position - before, SdlAudio::kLatencySeconds * SdlAudio::kRate);
  audio.SetPaused(true);
  const double paused = voices[0].position;
  audio.Update(voices, 0.5);
  EXPECT_EQ(voices[0].position, paused);
}

TEST_F(SdlAudioTest, WithoutADeviceTheGameIsSilentAndSoundsStillEnd) {
  const char* old = std::getenv("SDL_AUDIODRIVER");
  // Copied because setenv may invalidate the pointer getenv returned.
  const std::string saved = old ? old : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  SdlAudio audio;
  std::string error;
  EXPECT_FALSE(audio.Open(error));
  EXPECT_FALSE(audio.HasDevice());
  EXPECT_NE(error.find("no sound"), std::string::npos) << error;
  // Restores the environment for later tests, keeping a variable that was unset apart from one
  // that had a value.
  if (old) {
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_AUDIODRIVER");
  }
  const std::vector<float> samples = Tone(SdlAudio::kRate / 2);  // half a second
  std::vector<Voice> voices(1);
  voices[0].clip = {samples.data(), SdlAudio::kRate / 2, 1, SdlAudio::kRate};
  voices[0].playing = true;
  audio.Update(voices, 0.25);
  EXPECT_NEAR(voices[0].position, SdlAudio::kRate / 4.0, 1.0);
  EXPECT_TRUE(voices[0].playing);
  // 0.25 + 0.3 seconds exceed the half-second clip, so the voice ends though nothing is heard.
  audio.Update(voices, 0.3);
  EXPECT_FALSE(voices[0].playing);
  // No result is checked for a NaN or negative time; the calls only have to return.
  audio.Update(voices, std::numeric_limits<double>::quiet_NaN());
  audio.Update(voices, -1);
}

}  // namespace
}  // namespace platform
