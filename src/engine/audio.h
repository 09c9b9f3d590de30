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
//
// A spatial source is heard from its object's position: every rendered
// frame (and at Play) the listener places it, and the output pans,
// attenuates and dulls its voice accordingly. Other sources (music,
// ambience, interface sounds) are heard as recorded.

#include <memory>

#include <glm/glm.hpp>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/platform.h"

namespace engine {

// The ear of the scene: the main camera. A sound is panned by its bearing
// across the view, so that one at the side of the picture comes from that
// side's speaker, and both its level and its brightness fall once it is
// farther than the ground the camera looks at (the focus), so that what
// is in view plays in full at any zoom and the far side of the field is
// quieter and duller.
struct AudioListener {
  // The pan at the side of the picture and beyond; less than 1 so that
  // both ears still hear a sound off to one side, as from speakers.
  static constexpr float kPanWidth = 0.85f;
  // Level beyond the focus: 1 / (1 + kRolloff (d / focus - 1)), never
  // below kFloor.
  static constexpr float kRolloff = 1.2f;
  static constexpr float kFloor = 0.06f;
  // Low-pass corner beyond the focus: kBrightHz (focus / d)^1.6, never
  // below kDullestHz.
  static constexpr float kBrightHz = 20000.0f;
  static constexpr float kDullestHz = 700.0f;
  // The focus when the camera does not look down at the ground.
  static constexpr float kDefaultFocus = 30.0f;

  // Placement of a point for an ear at `ear` with unit axes `right` and
  // `forward`, looking at ground `focus` units away; `edge` is the sine of
  // the bearing of the picture's side (1: a sound straight to the side
  // pans fully).
  static AudioPlacement Place(const glm::vec3& ear, const glm::vec3& right, const glm::vec3& forward, float focus,
                              float edge, const glm::vec3& point);
  // Placement of a point for the main camera; as recorded without one.
  static AudioPlacement PlaceForMainCamera(const glm::vec3& point);
};

class AudioSource : public ComponentOf<AudioSource> {
 public:
  AudioSource() = default;
  // Copies take the settings, not the playback.
  AudioSource(const AudioSource& other);
  ~AudioSource() override;

  std::shared_ptr<const AudioClip> clip;
  bool playOnAwake = true;
  // Heard from its object's position (see AudioListener).
  bool spatial = false;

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
  void Update() override;

 private:
  // Tells the output where the voice is heard from, when that changed.
  void Place(bool always);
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
  AudioPlacement placed_;
};

}  // namespace engine
