#include "engine/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/transform.h"

namespace engine {

AudioPlacement AudioListener::Place(const glm::vec3& ear, const glm::vec3& right, const glm::vec3& forward,
                                    float focus, float edge, const glm::vec3& point) {
  AudioPlacement p;
  const glm::vec3 d = point - ear;
  if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z)) return p;
  const float across = glm::dot(d, right);
  const float ahead = glm::dot(d, forward);
  const float bearing = std::sqrt(across * across + ahead * ahead);
  // Straight ahead or right on the ear: centred.
  const float side = std::isfinite(edge) ? std::clamp(edge, 0.1f, 1.0f) : 1.0f;
  if (bearing > 1e-4f) p.pan = std::clamp(across / bearing / side, -1.0f, 1.0f) * kPanWidth;
  const float reference = std::isfinite(focus) && focus > 1 ? focus : kDefaultFocus;
  const float ratio = glm::length(d) / reference;
  if (ratio > 1) {
    p.attenuation = std::max(kFloor, 1 / (1 + kRolloff * (ratio - 1)));
    p.cutoff = std::max(kDullestHz, kBrightHz * std::pow(1 / ratio, 1.6f));
  }
  return p;
}

AudioPlacement AudioListener::PlaceForMainCamera(const glm::vec3& point) {
  const Camera* camera = Camera::main();
  if (!camera) return {};
  const Transform& t = camera->transform();
  const glm::vec3 ear = t.position();
  const glm::vec3 forward = t.forward();
  float focus = kDefaultFocus;
  // Where the view meets the ground plane.
  if (forward.y < -0.05f && ear.y > 0) focus = ear.y / -forward.y;
  // The picture's side: half the horizontal field of view (orthographic
  // views have none; their sounds pan by bearing alone).
  float edge = 1;
  if (!camera->orthographic) {
    const float halfHeight = std::tan(glm::radians(std::clamp(camera->fieldOfView, 1.0f, 179.0f)) / 2);
    const float halfWidth = halfHeight * camera->aspect();
    edge = halfWidth / std::sqrt(1 + halfWidth * halfWidth);
  }
  return Place(ear, t.right(), forward, focus, edge, point);
}

AudioSource::AudioSource(const AudioSource& other)
    : ComponentOf<AudioSource>(other),
      clip(other.clip),
      playOnAwake(other.playOnAwake),
      spatial(other.spatial),
      volume_(other.volume_),
      loop_(other.loop_),
      mute_(other.mute_) {}

AudioSource::~AudioSource() {
  // output_ is compared with the current engine's output before use, since the one remembered may
  // be gone.
  if (voice_ && output_ && Engine::HasCurrent() && Engine::Current().platform().audio == output_) output_->Stop(voice_);
}

AudioOutput* AudioSource::Output() const { return Engine::HasCurrent() ? Engine::Current().platform().audio : nullptr; }

// Whether the voice still exists in the output it was started on.
bool AudioSource::Live() const { return voice_ && output_ && output_ == Output() && output_->Exists(voice_); }

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (Live()) output_->SetVolume(voice_, EffectiveVolume());
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  if (Live()) output_->SetLoop(voice_, loop_);
}

void AudioSource::SetMute(bool mute) {
  mute_ = mute;
  if (Live()) output_->SetVolume(voice_, EffectiveVolume());
}

void AudioSource::Play() {
  if (Live()) output_->Stop(voice_);
  voice_ = 0;
  paused_ = false;
  playingWithoutOutput_ = false;
  if (!clip) return;
  const int64_t start = std::clamp<int64_t>(startFrame_, 0, std::max<int64_t>(clip->frames() - 1, 0));
  startFrame_ = 0;
  if (AudioOutput* out = Output()) {
    output_ = out;
    voice_ = out->Play(clip, start, EffectiveVolume(), loop_);
    Place(true);
  } else {
    playingWithoutOutput_ = true;
    startFrame_ = start;
  }
}

void AudioSource::Pause() {
  if (Live() && !paused_) {
    output_->SetPaused(voice_, true);
    paused_ = true;
  } else if (playingWithoutOutput_) {
    playingWithoutOutput_ = false;
    paused_ = true;
  }
}

void AudioSource::UnPause() {
  if (!paused_) return;
  if (Live()) {
    output_->SetPaused(voice_, false);
    paused_ = false;
  } else if (!voice_) {
    paused_ = false;
    playingWithoutOutput_ = true;
  }
}

void AudioSource::Stop() {
  if (Live()) output_->Stop(voice_);
  voice_ = 0;
  paused_ = false;
  playingWithoutOutput_ = false;
  startFrame_ = 0;
}

bool AudioSource::isPlaying() const {
  if (paused_) return false;
  return Live() || playingWithoutOutput_;
}

// The pause flag can outlast its voice, so it counts only while the voice exists or none was
// started.
bool AudioSource::isPaused() const { return paused_ && (Live() || !voice_); }

int64_t AudioSource::timeSamples() const { return Live() ? output_->Position(voice_) : startFrame_; }

float AudioSource::time() const {
  if (!clip || clip->frequency <= 0) return 0;
  return static_cast<float>(timeSamples()) / static_cast<float>(clip->frequency);
}

void AudioSource::SetTime(float seconds) {
  if (!clip || clip->frequency <= 0) return;
  // Rounds down to a frame and stays on the last one: 2 s at 44100 Hz is frame 88200, or 44099 in
  // a one-second clip.
  const int64_t frame = std::clamp<int64_t>(static_cast<int64_t>(std::floor(seconds * static_cast<float>(clip->frequency))),
                                            0, std::max<int64_t>(clip->frames() - 1, 0));
  if (Live()) {
    output_->Seek(voice_, frame);
  } else {
    startFrame_ = frame;
  }
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

// Stop also clears the start position, so enabling again with playOnAwake begins at frame 0 unless
// SetTime is called in between.
void AudioSource::OnDisable() { Stop(); }

void AudioSource::Update() { Place(false); }

void AudioSource::Place(bool always) {
  if (!spatial || !Live()) return;
  const AudioPlacement p = AudioListener::PlaceForMainCamera(transform().position());
  if (!always && p == placed_) return;
  placed_ = p;
  output_->SetPlacement(voice_, p);
}

}  // namespace engine
