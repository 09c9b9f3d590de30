// Audio sources without an output: play state is kept, nothing advances.
#include "engine/audio.h"

#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine_fixture.h"

namespace engine::test {
namespace {

std::shared_ptr<AudioClip> Clip(float seconds, int rate = 1000) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = "Tone";
  clip->frequency = rate;
  clip->samples.assign(static_cast<size_t>(seconds * static_cast<float>(rate)), 0.0f);
  return clip;
}

TEST_F(EngineTest, SourceWithoutOutputKeepsItsPlayState) {
  AudioSource* src = GameObject::Create("S")->AddComponent<AudioSource>();
  EXPECT_FALSE(src->isPlaying());  // no clip: play on awake does nothing
  src->clip = Clip(2);
  src->SetTime(0.5f);
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  EXPECT_FLOAT_EQ(src->time(), 0.5f);
  src->Pause();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_TRUE(src->isPaused());
  src->UnPause();
  EXPECT_TRUE(src->isPlaying());
  src->Stop();
  src->UnPause();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_FLOAT_EQ(src->time(), 0);
  src->SetVolume(3);
  EXPECT_FLOAT_EQ(src->volume(), 1);
}

}  // namespace
}  // namespace engine::test
