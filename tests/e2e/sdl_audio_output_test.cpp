/*
 * Drives SdlAudioOutput through the life of its voices without opening a device. Play takes a clip
 * and returns a handle, Advance moves the voices, and Position and Exists show the outcome. A
 * handle of 0 means nothing was started. A voice is dropped when it runs past its end or is
 * stopped, after which its handle is simply unknown.
 */
#include "platform/sdl/sdl_audio_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace platform {
namespace {

// At SdlAudio::kRate a clip of kRate frames lasts one second. The samples are constant because
// these tests look at positions, not at sound.
std::shared_ptr<const engine::AudioClip> Clip(int frames, int channels = 1) {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->channels = channels;
  clip->frequency = SdlAudio::kRate;
  clip->samples.assign(static_cast<std::size_t>(frames) * channels, 0.25f);
  return clip;
}

// Without a device the output keeps time by the seconds Advance is given,
// which makes play positions exact to check.
class AudioOutputTest : public ::testing::Test {
 protected:
  SdlAudioOutput out_;
};

TEST_F(AudioOutputTest, VoicesPlayAdvanceAndEnd) {
  const auto clip = Clip(SdlAudio::kRate);  // one second
  const auto voice = out_.Play(clip, 0, 1.0f, false);
  ASSERT_NE(voice, 0u);
  EXPECT_TRUE(out_.Exists(voice));
  out_.Advance(0.5);
  EXPECT_EQ(out_.Position(voice), SdlAudio::kRate / 2);
  // 0.5 + 0.6 seconds pass the one-second end, and the voice is removed, not just halted.
  out_.Advance(0.6);
  EXPECT_FALSE(out_.Exists(voice));
  EXPECT_EQ(out_.VoiceCount(), 0);
}

TEST_F(AudioOutputTest, LoopingVoiceWrapsAndPausedVoiceHolds) {
  const auto clip = Clip(SdlAudio::kRate / 10);  // 0.1 s
  const auto looping = out_.Play(clip, 0, 1.0f, true);
  const auto paused = out_.Play(clip, 100, 1.0f, false);
  out_.SetPaused(paused, true);
  out_.Advance(0.25);
  EXPECT_TRUE(out_.Exists(looping));
  // Two whole turns use 0.2 s, and the 0.05 s left over are kRate / 20 frames.
  EXPECT_EQ(out_.Position(looping), SdlAudio::kRate / 20);  // 0.25 s into a 0.1 s loop
  EXPECT_TRUE(out_.Exists(paused));
  EXPECT_EQ(out_.Position(paused), 100);
  out_.SetLoop(looping, false);
  // From 0.05 s another 0.1 s passes the end, which now finishes the voice.
  out_.Advance(0.1);
  EXPECT_FALSE(out_.Exists(looping));
}

TEST_F(AudioOutputTest, StopSeekAndUnknownVoices) {
  const auto clip = Clip(1000);
  const auto a = out_.Play(clip, 5000, 1.0f, false);  // past the end: starts at the end
  EXPECT_EQ(out_.Position(a), 1000);
  out_.Seek(a, 10);
  EXPECT_EQ(out_.Position(a), 10);
  out_.Seek(a, -5);
  EXPECT_EQ(out_.Position(a), 0);
  const auto b = out_.Play(clip, 0, 0.5f, true);
  EXPECT_NE(a, b);
  out_.Stop(a);
  EXPECT_FALSE(out_.Exists(a));
  EXPECT_TRUE(out_.Exists(b));
  // Calls on voices that are gone or never were change nothing.
  out_.Stop(a);
  out_.SetVolume(9999, 1);
  out_.SetPaused(9999, true);
  EXPECT_FALSE(out_.Exists(0));
  // An unknown voice also reports 0, so only Exists tells it from one at its start.
  EXPECT_EQ(out_.Position(9999), 0);
  EXPECT_EQ(out_.Play(nullptr, 0, 1, false), 0u);
  auto empty = std::make_shared<engine::AudioClip>();
  EXPECT_EQ(out_.Play(empty, 0, 1, false), 0u);
  EXPECT_EQ(out_.VoiceCount(), 1);
}

TEST_F(AudioOutputTest, TheClipOutlivesItsOwnerWhilePlaying) {
  auto clip = std::make_shared<engine::AudioClip>(*Clip(SdlAudio::kRate));
  const auto voice = out_.Play(clip, 0, 1.0f, false);
  // Drops the test's only reference, so the output must hold its own for the samples to stay
  // valid.
  clip.reset();
  out_.Advance(0.2);
  EXPECT_TRUE(out_.Exists(voice));
  EXPECT_EQ(out_.Position(voice), SdlAudio::kRate / 5);
}

}  // namespace
}  // namespace platform
