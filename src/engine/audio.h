#pragma once
// Sound sources.
//
// An AudioSource plays its clip through the engine's audio output, which
// owns the play cursor (a device mixes and advances it; the headless backend
// advances it by elapsed time). Without an output a source still keeps its
// play state, and its position stays where it started. Semantics as the
// sound code relies on them: Play restarts from the beginning, or from a
// position set while stopped; Pause holds the position and isPlaying() is
// false while paused; UnPause resumes a paused source and does nothing to a
// stopped one; Stop rewinds. A non-looping source stops at the end of its
// clip. Enabling a source with playOnAwake plays it; disabling it stops it.

#include <memory>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/platform.h"

namespace engine {

class AudioSource : public ComponentOf<AudioSource> {
 public:
  AudioSource() = default;
  // Copies take the settings, not the playback.
  AudioSource(const AudioSource& other);
  ~AudioSource() override;

  std::shared_ptr<const AudioClip> clip;
  bool playOnAwake = true;

  float volume() const { return volume_; }
  void SetVolume(float volume);
  bool loop() const { return loop_; }
  void SetLoop(bool loop);
  bool mute() const { return mute_; }
  void SetMute(bool mute);

  void Play();
  void Pause();
  void UnPause();
  void Stop();
  bool isPlaying() const;
  bool isPaused() const;
  // Play position in seconds; setting it while stopped chooses where the
  // next Play starts. Clamped to the clip.
  float time() const;
  void SetTime(float seconds);
  int64_t timeSamples() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  AudioOutput* Output() const;
  bool Live() const;
  float EffectiveVolume() const { return mute_ ? 0.0f : volume_; }

  float volume_ = 1;
  bool loop_ = false;
  bool mute_ = false;
  AudioOutput::VoiceId voice_ = 0;
  AudioOutput* output_ = nullptr;  // the output the voice lives in
  bool paused_ = false;
  bool playingWithoutOutput_ = false;
  int64_t startFrame_ = 0;
};

}  // namespace engine
