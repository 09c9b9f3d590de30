// The player's music and effects volumes over the game's own.
#include "volume_mixer.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/assets.h"
#include "platform/headless/headless.h"

namespace app {
namespace {

std::shared_ptr<const engine::AudioClip> Clip(const char* name, int frames = 44100) {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = name;
  clip->samples.assign(static_cast<std::size_t>(frames), 0.0f);
  return clip;
}

TEST(VolumeMixer, ScalesMusicAndEffectsByTheirOwnVolumes) {
  platform::HeadlessAudio out;
  VolumeMixer mixer(out);
  mixer.SetVolumes(50, 20);
  const auto music = mixer.Play(Clip("MenuMusic"), 0, 0.5f, true);
  const auto ambience = mixer.Play(Clip("WarAmbience"), 0, 1.0f, true);
  const auto shot = mixer.Play(Clip("Rifle"), 0, 0.8f, false);
  EXPECT_FLOAT_EQ(out.Find(music)->volume, 0.25f);
  EXPECT_FLOAT_EQ(out.Find(ambience)->volume, 0.5f);
  EXPECT_FLOAT_EQ(out.Find(shot)->volume, 0.16f);
  // The game's own changes keep the player's scale.
  mixer.SetVolume(shot, 0.5f);
  EXPECT_FLOAT_EQ(out.Find(shot)->volume, 0.1f);
  // A change of the player's volumes reaches what is playing.
  mixer.SetVolumes(100, 0);
  EXPECT_FLOAT_EQ(out.Find(music)->volume, 0.5f);
  EXPECT_FLOAT_EQ(out.Find(shot)->volume, 0.0f);
  mixer.SetVolumes(0, 100);
  EXPECT_FLOAT_EQ(out.Find(music)->volume, 0.0f);
  EXPECT_FLOAT_EQ(out.Find(shot)->volume, 0.5f);
  // Out of range volumes are held to 0..100.
  mixer.SetVolumes(250, -3);
  EXPECT_FLOAT_EQ(mixer.musicGain(), 1.0f);
  EXPECT_FLOAT_EQ(mixer.effectsGain(), 0.0f);
}

TEST(VolumeMixer, PassesTheRestThroughAndForgetsFinishedVoices) {
  platform::HeadlessAudio out;
  VolumeMixer mixer(out);
  const auto shot = mixer.Play(Clip("Rifle", 441), 0, 1.0f, false);
  EXPECT_TRUE(mixer.Exists(shot));
  mixer.SetPaused(shot, true);
  EXPECT_TRUE(out.Find(shot)->paused);
  mixer.SetPaused(shot, false);
  // Where the sound is heard from reaches the output as the game set it.
  const engine::AudioPlacement left{-0.6f, 0.5f, 3000.0f};
  mixer.SetPlacement(shot, left);
  EXPECT_EQ(out.Find(shot)->placement, left);
  mixer.Advance(1.0);
  EXPECT_FALSE(mixer.Exists(shot)) << "a short shot is over after a second";
  // Many short sounds do not pile up.
  for (int i = 0; i < 2000; ++i) {
    mixer.Play(Clip("Rifle", 10), 0, 1.0f, false);
    mixer.Advance(0.01);
  }
  EXPECT_LE(mixer.trackedVoices(), static_cast<std::size_t>(VolumeMixer::kPruneEvery));
  mixer.SetVolumes(10, 10);
  EXPECT_LE(mixer.trackedVoices(), 1u);
  EXPECT_LE(out.voiceCount(), 1u);
  const auto stopped = mixer.Play(Clip("Rifle"), 0, 1.0f, false);
  mixer.Stop(stopped);
  EXPECT_FALSE(mixer.Exists(stopped));
}

}  // namespace
}  // namespace app
